// The keys every window shares: Return presses the default button (or the focused push button, never
// a focused check box or radio button), Esc closes
// a secondary window, and a button's shortcut clicks it while it can be clicked and names itself in
// the button's hint.
#include "widgets/keyboard_access.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

namespace relquill {
namespace {

// A shown, active window with one widget of each kind the key rules treat differently. The
// children are raw pointers owned by `widget`, which deletes them with itself. The order they are
// created in is also their Tab order, so `other` comes right after `memo`; the Tab check below
// depends on that.
struct Window {
    Window() {
        edit->setGeometry(0, 0, 100, 20);
        memo->setGeometry(0, 20, 100, 40);
        other->setGeometry(0, 60, 50, 20);
        byDefault->setGeometry(50, 60, 50, 20);
        check->setGeometry(0, 80, 50, 20);
        radio->setGeometry(50, 80, 50, 20);
        widget.show();
        // Keyboard focus belongs to the active window, so without this the later `setFocus()`
        // calls might not take effect.
        QApplication::setActiveWindow(&widget);
    }
    // Must stay declared before the pointers: members are initialised in declaration order, and
    // each child takes `&widget` as its parent.
    QWidget widget;
    QLineEdit* edit = new QLineEdit(&widget);
    QPlainTextEdit* memo = new QPlainTextEdit(&widget);
    QPushButton* other = new QPushButton(QStringLiteral("другая"), &widget);
    QPushButton* byDefault = new QPushButton(QStringLiteral("войти"), &widget);
    QCheckBox* check = new QCheckBox(QStringLiteral("автозаход"), &widget);
    QRadioButton* radio = new QRadioButton(QStringLiteral("один"), &widget);
};

enum class Focus { Edit, Other, Check, Radio };

QWidget* focusOf(Window& window, Focus focus) {
    switch (focus) {
    case Focus::Edit:
        return window.edit;
    case Focus::Other:
        return window.other;
    case Focus::Check:
        return window.check;
    case Focus::Radio:
        return window.radio;
    }
    // Reached only by a value outside the enumerators. With no `default` label, a compiler can
    // warn when a new enumerator is left out of the switch.
    return nullptr;
}

TEST(WindowKeys, ReturnPressesTheDefaultOrTheFocusedButtonAndEscCloses) {
    const struct {
        const char* name;
        // When false, no default button is passed, yet `byDefault` still exists in the window and
        // its click count is still checked to be 0.
        bool withDefault;
        bool defaultEnabled;
        Focus focus;
        Qt::Key key;
        int defaultClicks;
        int otherClicks;
        bool closed;
    } cases[] = {
        {"Return in a line", true, true, Focus::Edit, Qt::Key_Return, 1, 0, false},
        {"keypad Enter in a line", true, true, Focus::Edit, Qt::Key_Enter, 1, 0, false},
        {"Return on another button", true, true, Focus::Other, Qt::Key_Return, 0, 1, false},
        {"Return on a check box", true, true, Focus::Check, Qt::Key_Return, 1, 0, false},
        {"keypad Enter on a radio button", true, true, Focus::Radio, Qt::Key_Enter, 1, 0, false},
        {"Return on a check box, no default", false, true, Focus::Check, Qt::Key_Return, 0, 0, false},
        {"disabled default", true, false, Focus::Edit, Qt::Key_Return, 0, 0, false},
        {"no default", false, true, Focus::Edit, Qt::Key_Return, 0, 0, false},
        {"Esc", true, true, Focus::Edit, Qt::Key_Escape, 0, 0, true},
    };
    // A new window for each row, so that a click, a moved focus or a closed window cannot carry
    // over into the next one.
    for (const auto& c : cases) {
        Window window;
        useWindowKeys(window.widget,
                      {.defaultButton = c.withDefault ? window.byDefault : nullptr, .closeOnEscape = true});
        // Disabled only after the keys are set up, so the "disabled default" row covers a button
        // whose state changes later.
        window.byDefault->setEnabled(c.defaultEnabled);
        QSignalSpy pressed(window.byDefault, &QPushButton::clicked);
        QSignalSpy otherPressed(window.other, &QPushButton::clicked);
        QSignalSpy checkToggled(window.check, &QCheckBox::toggled);
        QSignalSpy radioToggled(window.radio, &QRadioButton::toggled);
        QWidget* focus = focusOf(window, c.focus);
        focus->setFocus();
        // The keypad's Enter is a different key from Return and arrives with the keypad modifier,
        // so it is sent the way a real keyboard sends it.
        QTest::keyClick(focus, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(pressed.count(), c.defaultClicks) << c.name;
        EXPECT_EQ(otherPressed.count(), c.otherClicks) << c.name;
        // Both start unchecked, so a press that clicked either one would emit `toggled` and make
        // the sum 1.
        EXPECT_EQ(checkToggled.count() + radioToggled.count(), 0) << c.name << ": a choice stays as it was";
        // Closing a widget hides it without deleting it, so the window can still be asked after
        // Esc.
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
    // An editor that kept Tab would insert a tab character, so both the new focus and the
    // unchanged "\n" are checked.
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
    // A button with a hint gets the shortcut appended in brackets; one without a hint shows the
    // shortcut alone.
    EXPECT_EQ(window.other->toolTip(), QStringLiteral("сохранить релиз (Ctrl+S)"));
    EXPECT_EQ(window.byDefault->toolTip(), QStringLiteral("Ctrl+G"));

    QSignalSpy saved(window.other, &QPushButton::clicked);
    window.edit->setFocus();
    // The key goes to the line edit, not the button: the shortcut has to work wherever the focus
    // is in the window.
    QTest::keyClick(window.edit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saved.count(), 1);
    window.other->setEnabled(false);
    QTest::keyClick(window.edit, Qt::Key_S, Qt::ControlModifier);
    // The spy keeps its count from the first press, so 1 here means the second press added
    // nothing.
    EXPECT_EQ(saved.count(), 1) << "a disabled button stays unpressed";
}

} // namespace
} // namespace relquill
