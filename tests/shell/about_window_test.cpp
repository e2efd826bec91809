/*
 * Checks the layout of the about window, the ways to close it, and its clickable address. Most
 * tests build the window directly with a fake shell opener, which records addresses instead of
 * opening them, and send it mouse, key and hover events. The last test starts the whole program to
 * check the version and host that it passes to the window.
 */
#include "shell_fixture.h"

#include "relquill/build_config.h"
#include "shell/about_window.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace relquill::test {
namespace {

class AboutWindowTest : public ::testing::Test {
protected:
    // Members are built in the order of declaration, and m_about is given this object in its
    // constructor, so it must stay first.
    FakeShellOpener m_shell;
    // A host as long as the built-in default must fit too.
    AboutWindow m_about{QStringLiteral("relquill v0.2.0"), QStringLiteral("tarnhall.example"), m_shell};
};

TEST_F(AboutWindowTest, ShowsNameVersionPictureAndAddress) {
    m_about.showWindow();
    EXPECT_TRUE(m_about.isVisible());
    EXPECT_EQ(m_about.windowTitle(), QStringLiteral("about"));
    EXPECT_EQ(m_about.size(), QSize(288, 244)) << "294 x 266 with a tool-window frame";
    // Equal minimum and maximum sizes mean that the user cannot resize the window, which the fixed
    // label positions below depend on.
    EXPECT_EQ(m_about.minimumSize(), m_about.maximumSize());
    EXPECT_TRUE(m_about.windowFlags() & Qt::Tool);
    EXPECT_EQ(m_about.palette().color(QPalette::Window), QColor(Qt::white));

    struct Case {
        QLabel* label;
        QString text;
        QRect geometry;
    };
    const Case cases[] = {
        {m_about.titleLabel(), "relquill v0.2.0", {0, 0, 288, 19}},
        {m_about.madeForLabel(), "Создано специально для:", {20, 215, 157, 17}},
        {m_about.addressLabel(), "www.tarnhall.example", {180, 215, 95, 17}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(c.label->text(), c.text);
        EXPECT_EQ(c.label->geometry(), c.geometry);
        EXPECT_TRUE(c.label->font().bold());
        EXPECT_LE(c.label->fontMetrics().horizontalAdvance(c.text), c.geometry.width()) << "fits";
    }
    EXPECT_TRUE(m_about.titleLabel()->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(m_about.picture()->geometry(), QRect(0, 20, 280, 190));
    EXPECT_FALSE(m_about.picture()->pixmap().isNull());
}

TEST_F(AboutWindowTest, OpensWithTheKeyboardSoEscapeClosesIt) {
    QWidget other; // the window the member was in, with the keyboard
    auto* otherBox = new QLineEdit(&other);
    other.show();
    // In the second round the about window is still open behind the other one, so showWindow must
    // also activate a window that is already visible.
    for (const char* when : {"first shown", "shown again while open behind another window"}) {
        SCOPED_TRACE(when);
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        ASSERT_EQ(QApplication::focusWidget(), otherBox);
        m_about.showWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_about));
    }
    // The key goes to whichever window is active and not to m_about by name, so the test fails if
    // the keyboard stayed with the other window.
    QTest::keyClick(QApplication::activeWindow(), Qt::Key_Escape);
    EXPECT_FALSE(m_about.isVisible());
}

TEST_F(AboutWindowTest, PictureBackgroundAndFrameOnlyHide) {
    // The unary plus turns each lambda into a plain function pointer. Without it the three would
    // have different types and could not form one initializer list.
    const auto closers = {
        +[](AboutWindow& w) { QTest::mouseClick(w.picture(), Qt::LeftButton); },
        +[](AboutWindow& w) { QTest::mouseClick(&w, Qt::RightButton, {}, QPoint(5, 235)); },
        +[](AboutWindow& w) { w.close(); },
    };
    for (auto close : closers) {
        m_about.showWindow();
        ASSERT_TRUE(m_about.isVisible());
        close(m_about);
        EXPECT_FALSE(m_about.isVisible());
    }
    EXPECT_TRUE(m_shell.urls.isEmpty());

    // The name and the "made for" line are text, not background: a click on them keeps it open.
    m_about.showWindow();
    for (QLabel* label : {m_about.titleLabel(), m_about.madeForLabel()}) {
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
            QTest::mouseClick(label, button);
            EXPECT_TRUE(m_about.isVisible()) << label->text().toStdString();
        }
    }
    EXPECT_TRUE(m_shell.urls.isEmpty());
}

TEST_F(AboutWindowTest, AddressLightsUpUnderTheMouseAndOpens) {
    m_about.showWindow();
    QLabel* address = m_about.addressLabel();
    // The hover events are sent by hand, so the result does not depend on where the real pointer
    // is.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(address, &enter);
    EXPECT_TRUE(address->font().underline());
    EXPECT_EQ(address->palette().color(QPalette::WindowText), QColor(0x00, 0x00, 0xFF));

    QTest::mouseClick(address, Qt::LeftButton);
    EXPECT_EQ(m_shell.urls, QStringList{QStringLiteral("http://tarnhall.example")});
    EXPECT_TRUE(m_about.isVisible()) << "the address is not the background";

    // The font is still underlined here, so the width is measured once more in the highlighted
    // state.
    EXPECT_LE(address->fontMetrics().horizontalAdvance(address->text()), address->width()) << "still fits";

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(address, &leave);
    EXPECT_FALSE(address->font().underline());
    EXPECT_NE(address->palette().color(QPalette::WindowText), QColor(0x00, 0x00, 0xFF));
}

TEST_F(ShellTest, AboutShowsTheVersionAndTheBuiltInForumHost) {
    startProgram();
    window().showAbout();
    AboutWindow* about = window().aboutWindow();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->titleLabel()->text(), QStringLiteral("relquill v0.2.0"));
    EXPECT_EQ(about->addressLabel()->text(), QStringLiteral("www.") + QString::fromUtf8(build::kForumHost));
}

} // namespace
} // namespace relquill::test
