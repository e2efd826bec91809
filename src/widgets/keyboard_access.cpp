#include "widgets/keyboard_access.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QShortcut>
#include <QTextEdit>

namespace relquill {

namespace {

// Sees the keys that reach the window after its controls passed them on (a line edit passes Return
// on, a focused button outside a dialog does too).
class WindowKeyFilter : public QObject {
public:
    WindowKeyFilter(QWidget& window, const WindowKeys& keys)
        : QObject(&window)
        , m_window(window)
        , m_keys(keys) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_window || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return pressDefault();
        if (key->key() == Qt::Key_Escape && m_keys.closeOnEscape) {
            m_window.close();
            return true;
        }
        return false;
    }

private:
    // A focused button that runs a command is pressed; a check box or a radio button is a choice that
    // Space changes, so Return on it goes to the default button, as in a dialog.
    static bool runsACommand(const QAbstractButton* button) {
        return !qobject_cast<const QCheckBox*>(button) && !qobject_cast<const QRadioButton*>(button);
    }

    bool pressDefault() {
        auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        QAbstractButton* button = focused && focused->window() == &m_window && runsACommand(focused)
                                      ? focused
                                      : m_keys.defaultButton;
        if (!button || !button->isEnabled())
            return false;
        button->click();
        return true;
    }

    QWidget& m_window;
    WindowKeys m_keys;
};

} // namespace

void useWindowKeys(QWidget& window, const WindowKeys& keys) {
    if (keys.tabLeavesEditors) {
        for (auto* editor : window.findChildren<QPlainTextEdit*>())
            editor->setTabChangesFocus(true);
        for (auto* editor : window.findChildren<QTextEdit*>())
            editor->setTabChangesFocus(true);
    }
    window.installEventFilter(new WindowKeyFilter(window, keys));
}

QShortcut* addClickShortcut(QAbstractButton& button, const QKeySequence& keys, Qt::ShortcutContext context) {
    auto* shortcut = new QShortcut(keys, &button, nullptr, nullptr, context);
    // A shortcut belongs to its button's window; a hidden or disabled button does nothing.
    QObject::connect(shortcut, &QShortcut::activated, &button, [&button] {
        if (button.isEnabled() && button.isVisibleTo(button.window()))
            button.click();
    });
    nameKeysInHint(button, keys);
    return shortcut;
}

void nameKeysInHint(QWidget& control, const QKeySequence& keys) {
    const QString named = keys.toString(QKeySequence::NativeText);
    const QString hint = control.toolTip();
    control.setToolTip(hint.isEmpty() ? named : QStringLiteral("%1 (%2)").arg(hint, named));
}

QList<QWidget*> tabChain(QWidget& window) {
    QList<QWidget*> chain;
    for (QWidget* widget = window.nextInFocusChain(); widget != &window;
         widget = widget->nextInFocusChain()) {
        if (widget->isVisibleTo(&window) && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) &&
            !widget->focusProxy() && widget->window() == &window)
            chain << widget;
    }
    return chain;
}

} // namespace relquill
