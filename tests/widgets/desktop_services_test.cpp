// The desktop's services as a member meets them: Qt's own texts in the member's language, and an
// address that the desktop cannot open named in a message the member can copy from.
#include "platform/qt_desktop_services.h"
#include "platform/qt_translations.h"
#include "support/fake_platform.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace relquill {
namespace {

QString buttonText(QDialogButtonBox::StandardButton which) {
    QDialogButtonBox box(which);
    return box.button(which)->text().remove(QLatin1Char('&'));
}

TEST(QtTranslations, StandardButtonsSpeakTheDesktopsLanguageWhileInstalled) {
    {
        const QtTranslations russian(QLocale(QLocale::Russian, QLocale::Russia));
        ASSERT_FALSE(russian.installed().empty()) << "qt6-translations-l10n is not installed";
        EXPECT_EQ(buttonText(QDialogButtonBox::Yes), QStringLiteral("Да"));
        EXPECT_EQ(buttonText(QDialogButtonBox::No), QStringLiteral("Нет"));
        EXPECT_EQ(buttonText(QDialogButtonBox::Cancel), QStringLiteral("Отмена"));
    }
    EXPECT_EQ(buttonText(QDialogButtonBox::Yes), QStringLiteral("Yes")) << "removed with the object";

    const QtTranslations none(QLocale(QLocale::C));
    EXPECT_TRUE(none.installed().empty());
    EXPECT_EQ(buttonText(QDialogButtonBox::No), QStringLiteral("No"));
}

TEST(QtShellOpener, AnAddressNoProgramTakesIsNamedInAMessage) {
    // The test platform has no browser and no viewer: every open fails as on a bare desktop.
    test::FakeMessageBoxes boxes;
    QtShellOpener shell(&boxes);
    const QString address = QStringLiteral("http://127.0.0.1:9/viewtopic.php?f=361&t=6571");
    shell.openUrl(address);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.contains(address)) << boxes.shown[0].text.toStdString();
    EXPECT_FALSE(boxes.shown[0].question);

    shell.openDocument(QStringLiteral("/nonexistent/help.chm"));
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_TRUE(boxes.shown[1].text.contains(QStringLiteral("/nonexistent/help.chm")));

    // A caller without message boxes keeps the old silence: no window of any kind comes up (one that
    // did would be closed here and named).
    QString shownBySilent;
    QObject watch;
    QTimer::singleShot(0, &watch, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            shownBySilent = box->metaObject()->className();
            box->close();
        }
    });
    QtShellOpener silent;
    silent.openUrl(address);
    QCoreApplication::processEvents();
    EXPECT_TRUE(shownBySilent.isEmpty()) << shownBySilent.toStdString();
}

TEST(QtMessageBoxes, AMessageIsPlainSelectableText) {
    QtMessageBoxes boxes;
    Qt::TextFormat format = Qt::RichText;
    Qt::TextInteractionFlags flags;
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        format = box->textFormat();
        flags = box->textInteractionFlags();
        shown = box->text();
        box->accept();
    });
    boxes.inform(openFailureText(QStringLiteral("<b>http://127.0.0.1/</b>")), QStringLiteral("relquill"),
                 MessageBoxes::Icon::Error);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_TRUE(flags.testFlag(Qt::TextSelectableByMouse));
    EXPECT_TRUE(shown.contains(QStringLiteral("<b>http://127.0.0.1/</b>")));
}

} // namespace
} // namespace relquill
