// What a window manager makes of the popup: run on a real X desktop by popup_on_x_desktop, skipped on
// any other platform.
#include "core/named_values.h"
#include "monitor/new_message_popup.h"
#include "support/fake_platform.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace relquill;

namespace {

QString xprop(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xprop"), arguments);
    process.waitForFinished();
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

bool desktopWithWindowManager() {
    return QGuiApplication::platformName() == QStringLiteral("xcb") &&
           xprop({QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
               .contains(QStringLiteral("window id"));
}

// A panel gives a window a task-bar button when the window manager lists it among its clients and the
// window does not ask to be left out.
bool listedByTheWindowManager(const QWidget& window) {
    const QString clients = xprop({QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")});
    return clients.contains(QStringLiteral("0x") + QString::number(window.winId(), 16));
}

bool hasTaskBarButton(const QWidget& window) {
    return listedByTheWindowManager(window) &&
           !xprop({QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("_NET_WM_STATE")})
                .contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"));
}

} // namespace

TEST(PopupOnADesktop, GetsNoTaskBarButton) {
    if (!desktopWithWindowManager())
        GTEST_SKIP() << "needs an X desktop with a window manager";
    NamedValues values;
    test::FakeSoundPlayer sound;
    NewMessagePopup popup{values, sound};
    values.set("msg", Value("3"));
    popup.raisePopup();
    while (popup.isRevealing())
        popup.animationStep();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));

    // An ordinary window shown after it: once the window manager lists that one, it has seen both.
    QWidget ordinary;
    ordinary.resize(100, 100);
    ordinary.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listedByTheWindowManager(ordinary); }, 60000));
    EXPECT_TRUE(hasTaskBarButton(ordinary));
    EXPECT_FALSE(hasTaskBarButton(popup));
    EXPECT_TRUE(popup.isVisible());
}
