#pragma once

#include <QKeySequence>

class QAbstractButton;
class QShortcut;
class QWidget;

namespace relquill {

// What the keyboard does in a window beyond its controls' own keys.
struct WindowKeys {
    // Return and Enter that no control took press this button (when it is enabled); on a focused
    // push or tool button they press that button instead, as in a dialog (a focused check box or radio
    // button stays as it is).
    QAbstractButton* defaultButton = nullptr;
    // Esc that no control took closes the window (most windows only hide when closed).
    bool closeOnEscape = false;
    // Tab in the window's multi-line editors goes on to the next control instead of typing a tab.
    bool tabLeavesEditors = false;
};
void useWindowKeys(QWidget& window, const WindowKeys& keys);

// `keys` anywhere in the window of `button` click it while it is enabled and visible; its hint names
// the keys. `context` may widen the reach to the whole program (Qt::ApplicationShortcut).
QShortcut* addClickShortcut(QAbstractButton& button, const QKeySequence& keys,
                            Qt::ShortcutContext context = Qt::WindowShortcut);

// Adds the keys to a control's hint: "hint (Ctrl+S)", or "Ctrl+S" alone for a control without one.
void nameKeysInHint(QWidget& control, const QKeySequence& keys);

// The controls of `window` that Tab and Shift+Tab stop at, in Qt's focus chain from the first one;
// what a keyboard user can reach.
QList<QWidget*> tabChain(QWidget& window);

} // namespace relquill
