/*
 * Turns three key combinations into presses of controls that already exist: two rows of the main
 * menu and the exit button. The constructor makes the actions, connects them to those controls and
 * gives them to the main window; cover() then adds the same actions to a further window, so one
 * set serves all.
 */
#include "shell/program_shortcuts.h"

#include "shell/main_menu.h"
#include "shell/main_window.h"
#include "shell/status_panel.h"
#include "widgets/keyboard_access.h"

#include <QAction>
#include <QPushButton>

namespace relquill {

namespace {
QAction* programAction(QObject* parent, const QKeySequence& keys) {
    auto* action = new QAction(parent);
    action->setShortcut(keys);
    // Any window of the program that carries the action takes the keys, even with the main window
    // hidden in the tray.
    action->setShortcutContext(Qt::ApplicationShortcut);
    return action;
}
} // namespace

ProgramShortcuts::ProgramShortcuts(MainWindow& main)
    : QObject(&main)
    , m_openRelease(programAction(this, QKeySequence(Qt::CTRL | Qt::Key_O)))
    , m_help(programAction(this, QKeySequence(Qt::Key_F1)))
    , m_quit(programAction(this, QKeySequence(Qt::CTRL | Qt::Key_Q))) {
    MainMenu* menu = main.menu();
    QAction* openRelease = menu->item(MainMenu::OpenRelease);
    QAction* help = menu->item(MainMenu::Help);
    QPushButton* exit = main.statusPanel()->exitButton();
    // trigger() and click() go through the control itself, so a key does nothing while its row or
    // button is disabled.
    connect(m_openRelease, &QAction::triggered, openRelease, &QAction::trigger);
    connect(m_help, &QAction::triggered, help, &QAction::trigger);
    connect(m_quit, &QAction::triggered, exit, &QPushButton::click);
    nameKeysInHint(*exit, m_quit->shortcut());
    cover(main);
}

void ProgramShortcuts::cover(QWidget& window) {
    window.addActions({m_openRelease, m_help, m_quit});
}

} // namespace relquill
