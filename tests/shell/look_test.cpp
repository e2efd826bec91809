#include "chat/chat_window.h"
#include "core/contrast.h"
#include "forum/login_window.h"
#include "generator/release_form.h"
#include "generator/section_chooser.h"
#include "monitor/account_panel.h"
#include "monitor/new_message_popup.h"
#include "post/post_window.h"
#include "post/preview_window.h"
#include "shell_fixture.h"
#include "support/test_files.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

using namespace relquill;

namespace {

QPalette darkPalette() {
    QPalette dark;
    const QColor window(0x35, 0x35, 0x35);
    const QColor text(0xEE, 0xEE, 0xEE);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    dark.setColor(QPalette::ToolTipBase, window);
    dark.setColor(QPalette::ToolTipText, text);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        dark.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    return dark;
}

Rgb rgb(const QColor& colour) {
    return {colour.red(), colour.green(), colour.blue()};
}

// The colour under a widget: its own when it fills its background, else the nearest parent's that
// does (the window's at last).
QColor backgroundUnder(const QWidget* widget) {
    const QWidget* filled = widget;
    while (!filled->autoFillBackground() && !filled->isWindow() && filled->parentWidget())
        filled = filled->parentWidget();
    return filled->palette().color(filled->backgroundRole());
}

QString captionOf(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->pixmap().isNull() ? label->text() : QString();
    if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget))
        return static_cast<const QAbstractButton*>(widget)->text();
    return {};
}

// Every caption a window draws straight on a background (labels, check boxes, radio buttons) that
// reads at less than the guidelines' 4.5:1. Disabled controls are exempt, as the guidelines say.
std::vector<std::string> unreadableCaptions(QWidget* window) {
    std::vector<std::string> found;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (const QWidget* widget : widgets) {
        const QString caption = captionOf(widget);
        if (caption.trimmed().isEmpty() || !widget->isEnabled())
            continue;
        const QColor text = widget->palette().color(widget->foregroundRole());
        const double ratio = contrastRatio(rgb(text), rgb(backgroundUnder(widget)));
        if (ratio < kReadableContrast)
            found.push_back(caption.toStdString() + " (" + std::to_string(ratio) + ")");
    }
    return found;
}

// Pictures of the windows for a person to look at, when the run asks for them.
void keepPicture(QWidget* window, const QString& name) {
    const QString folder = qEnvironmentVariable("RELQUILL_SHOTS");
    if (folder.isEmpty())
        return;
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    window->grab().save(QStringLiteral("%1/%2-x%3.png").arg(folder, name, scale));
}

// The controls of a window that a keyboard user must be able to reach: shown, enabled, taking focus
// from Tab, not standing in for another one.
QList<QWidget*> tabStops(QWidget* window) {
    QList<QWidget*> stops;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->window() == window && widget->isVisibleTo(window) && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy())
            stops << widget;
    }
    return stops;
}

QString nameOf(const QWidget* widget) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    return QString::fromLatin1(widget->metaObject()->className());
}

// Where Tab goes from each control, pressed as many times as the window has stops.
QList<QWidget*> walk(QWidget* window, QWidget* first, Qt::Key key, int steps) {
    QApplication::setActiveWindow(window);
    first->setFocus(Qt::TabFocusReason);
    QList<QWidget*> visited;
    for (int i = 0; i < steps && QApplication::focusWidget(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), key,
                        key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        visited << QApplication::focusWidget();
    }
    return visited;
}

// Reading order: from top to bottom, controls at one height from left to right.
bool readsBefore(QWidget* window, const QWidget* a, const QWidget* b) {
    const QPoint pa = a->mapTo(window, QPoint());
    const QPoint pb = b->mapTo(window, QPoint());
    return pa.y() < pb.y() || (pa.y() == pb.y() && pa.x() < pb.x());
}

class LookTest : public test::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        m_saved = QApplication::palette();
        ASSERT_TRUE(test::copyTree(QStringLiteral(RELQUILL_DATA_DIR), m_folder.path()));
    }
    void TearDown() override {
        ShellTest::TearDown();
        QApplication::setPalette(m_saved);
    }

    // Every window of the program, shown; `check` looks at each.
    void forEveryWindow(const std::function<void(QWidget*, const QString&)>& check) {
        startProgram();
        MainWindow& main = window();
        main.pageParsed(); // logged in: the account panel shows
        m_root->accountPanel().showPanel();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        check(&main, QStringLiteral("main"));

        LoginWindow& login = m_root->loginWindow();
        login.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&login));
        check(&login, QStringLiteral("login"));

        main.showAbout();
        ASSERT_NE(main.aboutWindow(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.aboutWindow()));
        check(main.aboutWindow(), QStringLiteral("about"));

        m_root->values().set("msg", Value("3/7"));
        NewMessagePopup& popup = m_root->newMessagePopup();
        popup.raisePopup();
        while (popup.isRevealing())
            popup.animationStep();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
        check(&popup, QStringLiteral("popup"));

        QWidget& chat = m_root->chatWindow();
        chat.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chat));
        check(&chat, QStringLiteral("chat"));

        // The first section's Release form, as the member opens it, and the Post window it makes.
        SectionChooser& chooser = m_root->sectionChooser();
        chooser.sectionList()->setFocus();
        QTest::keyClick(chooser.sectionList(), Qt::Key_Down);
        ASSERT_TRUE(chooser.createButton()->isEnabled());
        QTest::mouseClick(chooser.createButton(), Qt::LeftButton);
        ASSERT_EQ(m_root->releaseForms().size(), 1u);
        ReleaseForm& form = *m_root->releaseForms().back();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        check(&form, QStringLiteral("release"));

        form.templateList()->setCurrentIndex(0);
        QTest::mouseClick(form.generateButton(), Qt::LeftButton);
        ASSERT_NE(m_root->postWindow(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_root->postWindow()));
        check(m_root->postWindow(), QStringLiteral("post"));
    }

    QPalette m_saved;
};

} // namespace

TEST_F(LookTest, EveryCaptionReadsOnItsBackgroundInADarkPalette) {
    QApplication::setPalette(darkPalette());
    forEveryWindow([](QWidget* window, const QString& name) {
        EXPECT_TRUE(unreadableCaptions(window).empty())
            << name.toStdString() << ": " << ::testing::PrintToString(unreadableCaptions(window));
        keepPicture(window, name + QStringLiteral("-dark"));
    });
    // The popup's text is painted by hand in the panel's own text colour.
    const QWidget* panel = m_root->newMessagePopup().findChild<QFrame*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_GE(contrastRatio(rgb(panel->palette().color(QPalette::ButtonText)),
                            rgb(panel->palette().color(QPalette::Window))),
              kReadableContrast);
}

TEST_F(LookTest, TheClassicColoursStayInALightPalette) {
    forEveryWindow(
        [](QWidget* window, const QString& name) { keepPicture(window, name + QStringLiteral("-light")); });
    MainWindow& main = window();
    // The program icon (window and tray) is drawn for the screen's scale, not a blown-up bitmap.
    const QPixmap sharp = main.windowIcon().pixmap(QSize(32, 32), 2.0);
    EXPECT_EQ(sharp.size(), QSize(64, 64));
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
    EXPECT_EQ(main.windowIcon().pixmap(QSize(256, 256), 1.0).size(), QSize(256, 256));
    EXPECT_EQ(main.palette().color(QPalette::Window), QColor(0xA6, 0xCA, 0xF0));
    EXPECT_EQ(main.palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(m_root->loginWindow().palette().color(QPalette::Window), QColor(0xA6, 0xCA, 0xF0));
    const auto* uploaded = m_root->accountPanel().findChildren<QLabel*>().value(0);
    ASSERT_NE(uploaded, nullptr);
    // The figures keep their colours on a light panel (green, red, blue, teal).
    QStringList colours;
    for (const QLabel* label : m_root->accountPanel().findChildren<QLabel*>())
        colours << label->palette().color(QPalette::WindowText).name();
    EXPECT_TRUE(colours.contains(QStringLiteral("#008000")));
    EXPECT_TRUE(colours.contains(QStringLiteral("#ff0000")));
    EXPECT_TRUE(colours.contains(QStringLiteral("#0000ff")));
    EXPECT_TRUE(colours.contains(QStringLiteral("#008080")));
}

// Tab and Shift+Tab reach every control of every window, Tab in reading order (the log-in window
// keeps its own order: name, password, "войти", then the two boxes), Shift+Tab the same way back.
TEST_F(LookTest, TabAndShiftTabReachEveryControlInReadingOrder) {
    if (QGuiApplication::platformName() == QStringLiteral("wayland"))
        GTEST_SKIP() << "the compositor, not the program, decides which window has the keyboard";
    forEveryWindow([](QWidget* window, const QString& name) {
        QList<QWidget*> stops = tabStops(window);
        if (stops.isEmpty())
            return; // the About window and the new-message popup only show; a click closes them
        std::sort(stops.begin(), stops.end(),
                  [window](const QWidget* a, const QWidget* b) { return readsBefore(window, a, b); });
        const QList<QWidget*> forward = walk(window, stops.front(), Qt::Key_Tab, int(stops.size()));
        QStringList walked;
        for (const QWidget* widget : forward)
            walked << (widget ? nameOf(widget) : QStringLiteral("(none)"));
        EXPECT_EQ(forward.back(), stops.front()) << name.toStdString() << ": Tab comes round again after "
                                                 << walked.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(QSet<QWidget*>(forward.begin(), forward.end()), QSet<QWidget*>(stops.begin(), stops.end()))
            << name.toStdString() << ": " << walked.join(QStringLiteral(", ")).toStdString();
        if (name != QStringLiteral("login")) {
            QList<QWidget*> inOrder = stops.mid(1);
            inOrder << stops.front();
            EXPECT_EQ(forward, inOrder)
                << name.toStdString() << ": " << walked.join(QStringLiteral(", ")).toStdString();
        }
        QList<QWidget*> backward = walk(window, stops.front(), Qt::Key_Backtab, int(stops.size()));
        std::reverse(backward.begin(), backward.end());
        QList<QWidget*> expectedBack = forward;
        expectedBack.prepend(expectedBack.takeLast());
        EXPECT_EQ(backward, expectedBack) << name.toStdString();
    });
}

// Whatever the screen and its scale, every window lies within the screen's available area and shows
// every control whole (run with a 1280x800 screen at scale 2: a 640x400 area).
TEST_F(LookTest, EveryWindowAndEveryControlStaysOnScreen) {
    const auto check = [](QWidget* window, const QString& name) {
        const QRect area = window->screen()->availableGeometry();
        // Under Wayland the compositor places windows; the program only keeps them small enough.
        const bool placed = QGuiApplication::platformName() != QStringLiteral("wayland");
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(placed ? area.contains(frame)
                           : frame.width() <= area.width() && frame.height() <= area.height())
            << name.toStdString() << ": " << ::testing::PrintToString(frame) << " on "
            << ::testing::PrintToString(area);
        for (const QWidget* control : window->findChildren<QWidget*>()) {
            if (!control->isVisibleTo(window) ||
                !(qobject_cast<const QAbstractButton*>(control) || qobject_cast<const QComboBox*>(control)))
                continue;
            const QRect place(control->mapTo(window, QPoint()), control->size());
            EXPECT_TRUE(window->rect().contains(place))
                << name.toStdString() << ": " << nameOf(control).toStdString() << " is cut off at "
                << ::testing::PrintToString(place);
        }
    };
    forEveryWindow(check);
    PostWindow* post = m_root->postWindow();
    ASSERT_NE(post, nullptr);
    QTest::mouseClick(post->button(QStringLiteral("просмотр")), Qt::LeftButton);
    QWidget* preview = &m_root->previewWindow();
    ASSERT_TRUE(preview->isVisible());
    check(preview, QStringLiteral("preview"));
    // A window too small for its toolbar keeps every button: they go on a second row.
    post->resize(post->minimumSize());
    check(post, QStringLiteral("post at its smallest"));
}
