#include "post/post_keyboard.h"

#include "post/post_window.h"
#include "widgets/keyboard_access.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>

#include <vector>

namespace relquill {

namespace {

struct ButtonKeys {
    const char* caption;
    QKeyCombination keys;
};

// Ctrl+O, Ctrl+Q and F1 belong to the whole program, Ctrl+S and Ctrl+G to the Release form.
constexpr ButtonKeys kButtonKeys[] = {
    {"b", Qt::CTRL | Qt::Key_B},
    {"i", Qt::CTRL | Qt::Key_I},
    {"u", Qt::CTRL | Qt::Key_U},
    {"list", Qt::CTRL | Qt::Key_L},
    {"[*]", Qt::CTRL | Qt::SHIFT | Qt::Key_L},
    {"center", Qt::CTRL | Qt::Key_E},
    {"spoiler", Qt::CTRL | Qt::Key_H},
    {"quote", Qt::CTRL | Qt::SHIFT | Qt::Key_Q},
    {"code", Qt::CTRL | Qt::SHIFT | Qt::Key_K},
    {"img", Qt::CTRL | Qt::SHIFT | Qt::Key_M},
    {"url", Qt::CTRL | Qt::SHIFT | Qt::Key_U},
    {"копировать", Qt::CTRL | Qt::SHIFT | Qt::Key_C},
    {"создать тему", Qt::CTRL | Qt::SHIFT | Qt::Key_N},
    {"просмотр", Qt::CTRL | Qt::Key_P},
};

// The editor claims some of these keys for itself (Ctrl+U deletes the line on X11 desktops); in the
// Post window the toolbar's meaning wins.
class ToolbarKeysFirst : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        const QKeyCombination pressed = static_cast<QKeyEvent*>(event)->keyCombination();
        for (const ButtonKeys& button : kButtonKeys) {
            if (button.keys == pressed) {
                event->ignore();
                return true;
            }
        }
        return false;
    }
};

} // namespace

void usePostKeyboard(PostWindow& window) {
    for (const ButtonKeys& keys : kButtonKeys) {
        QPushButton* button = window.button(QString::fromUtf8(keys.caption));
        if (!button)
            continue;
        // Reached with Tab, never taken by a click: the editor keeps its selection for the button.
        button->setFocusPolicy(Qt::TabFocus);
        addClickShortcut(*button, QKeySequence(keys.keys));
    }
    window.editor()->installEventFilter(new ToolbarKeysFirst(window.editor()));
    auto* next = new QShortcut(QKeySequence(Qt::Key_F8), &window);
    QObject::connect(next, &QShortcut::activated, &window, [&window] { window.jumpToProblem(true); });
    auto* previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F8), &window);
    QObject::connect(previous, &QShortcut::activated, &window, [&window] { window.jumpToProblem(false); });
    useWindowKeys(window, {.closeOnEscape = true, .tabLeavesEditors = true});
}

} // namespace relquill
