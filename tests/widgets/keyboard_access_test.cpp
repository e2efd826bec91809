// The keys every window shares: Return presses the default button (or the focused one), Esc closes
// a secondary window, and a button's shortcut clicks it while it can be clicked and names itself in
// the button's hint.
#include "widgets/keyboard_access.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace relquill {
namespace {

struct Window {
    Window() {
        edit->setGeometry(0, 0, 100, 20);
        memo->setGeometry(0, 20, 100, 40);
        other->setGeometry(0, 60, 50, 20);
        byDefault->setGeometry(50, 60, 50, 20);
        widget.show();
        QApplication::setActiveWindow(&widget);
    }
    QWidget widget;
    QLineEdit* edit = new QLineEdit(&widget);
    QPlainTextEdit* memo = new QPlainTextEdit(&widget);
    QPushButton* other = new QPushButton(QStringLiteral("другая"), &widget);
    QPushButton* byDefault = new QPushButton(QStringLiteral("войти"), &widget);
};

TEST(WindowKeys, ReturnPressesTheDefaultOrTheFocusedButtonAndEscCloses) {
    const struct {
        const char* name;
        bool withDefault;
        bool defaultEnabled;
        bool focusOther;
        Qt::Key key;
        int defaultClicks;
        int otherClicks;
        bool closed;
    } cases[] = {
        {"Return in a line", true, true, false, Qt::Key_Return, 1, 0, false},
        {"keypad Enter in a line", true, true, false, Qt::Key_Enter, 1, 0, false},
        {"Return on another button", true, true, true, Qt::Key_Return, 0, 1, false},
        {"disabled default", true, false, false, Qt::Key_Return, 0, 0, false},
        {"no default", false, true, false, Qt::Key_Return, 0, 0, false},
        {"Esc", true, true, false, Qt::Key_Escape, 0, 0, true},
    };
    for (const auto& c : cases) {
        Window window;
        useWindowKeys(window.widget,
                      {.defaultButton = c.withDefault ? window.byDefault : nullptr, .closeOnEscape = true});
        window.byDefault->setEnabled(c.defaultEnabled);
        QSignalSpy pressed(window.byDefault, &QPushButton::clicked);
        QSignalSpy otherPressed(window.other, &QPushButton::clicked);
        QWidget* focus = c.focusOther ? static_cast<QWidget*>(window.other) : window.edit;
        focus->setFocus();
        QTest::keyClick(focus, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(pressed.count(), c.defaultClicks) << c.name;
        EXPECT_EQ(otherPressed.count(), c.otherClicks) << c.name;
        EXPECT_EQ(window.widget.isHidden(), c.closed) << c.name;
    }

    // Return in a multi-line editor breaks the line; Tab leaves it when asked to.
    Window window;
    useWindowKeys(window.widget, {.defaultButton = window.byDefault, .tabLeavesEditors = true});
    QSignalSpy pressed(window.byDefault, &QPushButton::clicked);
    window.memo->setFocus();
    QTest::keyClick(window.memo, Qt::Key_Return);
    EXPECT_EQ(window.memo->toPlainText(), QStringLiteral("\n"));
    EXPECT_EQ(pressed.count(), 0);
    QTest::keyClick(window.memo, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window.other);
    EXPECT_EQ(window.memo->toPlainText(), QStringLiteral("\n"));
    EXPECT_FALSE(window.widget.isHidden()) << "Esc is not asked for";
}

TEST(ClickShortcut, ClicksWhileTheButtonCanBeClickedAndNamesItselfInTheHint) {
    Window window;
    window.other->setToolTip(QStringLiteral("сохранить релиз"));
    addClickShortcut(*window.other, QKeySequence(Qt::CTRL | Qt::Key_S));
    addClickShortcut(*window.byDefault, QKeySequence(Qt::CTRL | Qt::Key_G));
    EXPECT_EQ(window.other->toolTip(), QStringLiteral("сохранить релиз (Ctrl+S)"));
    EXPECT_EQ(window.byDefault->toolTip(), QStringLiteral("Ctrl+G"));

    QSignalSpy saved(window.other, &QPushButton::clicked);
    window.edit->setFocus();
    QTest::keyClick(window.edit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saved.count(), 1);
    window.other->setEnabled(false);
    QTest::keyClick(window.edit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saved.count(), 1) << "a disabled button stays unpressed";
}

} // namespace
} // namespace relquill
