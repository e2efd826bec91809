/*
 * Builds a popup menu with one submenu and passes the clicks on its items out as the menu's own
 * signals. Actions are kept in a table under fixed indexes, which the owner uses to reach an item
 * and enable or disable it. The index is an identity and not a position, so the order of the calls
 * below sets what the member sees.
 */
#include "shell/main_menu.h"

#include "widgets/desktop_look.h"

namespace relquill {

namespace {
// A flat look: no bevels, a thin frame, a plain highlight.
const char* const kFlatStyle = "QMenu { background: #FFFFFF; border: 1px solid #808080; padding: 1px; }"
                               "QMenu::item { padding: 3px 20px 3px 20px; color: #000000; }"
                               "QMenu::item:selected { background: #A6CAF0; color: #000000; }"
                               "QMenu::item:disabled { color: #808080; }"
                               "QMenu::separator { height: 1px; background: #C0C0C0; margin: 3px 2px; }"
                               "QMenu::right-arrow { width: 7px; height: 7px; }";
} // namespace

MainMenu::MainMenu(QWidget* parent)
    : QMenu(parent)
    , m_options(new QMenu(QStringLiteral("опции"), this)) {
    // The cast gives both list elements the same type, without which the loop's braced list would
    // not compile.
    for (QMenu* menu : {static_cast<QMenu*>(this), m_options}) {
        menu->setFont(classicFont());
        menu->setStyleSheet(QString::fromLatin1(kFlatStyle));
    }

    // Sized once up front because the slots are filled out of order: index 11 is assigned before
    // 3.
    m_items.resize(kItemCount);
    m_items[Options] = addMenu(m_options);
    // "настройки" keeps its place for settings that have no window yet; until one exists it is not
    // shown, so the member never meets an item that does nothing.
    m_items[Settings] = m_options->addAction(QStringLiteral("настройки"));
    m_items[Settings]->setVisible(false);
    m_items[UnloadAllForms] = m_options->addAction(QStringLiteral("выгрузить все формы"));
    m_items[TorrentSettings] = m_options->addAction(QStringLiteral("настройки торрента…"));
    m_items[3] = addSeparator();
    m_items[OpenRelease] = addAction(QStringLiteral("открыть релиз"));
    m_items[ForumRules] = addAction(QStringLiteral("правила трекера"));
    m_items[6] = addSeparator();
    m_items[Help] = addAction(QStringLiteral("справка"));
    m_items[About] = addAction(QStringLiteral("о программе"));
    m_items[9] = addSeparator();
    m_items[LogOut] = addAction(QStringLiteral("выйти из аккаунта"));
    // Starts disabled; the owner must enable it if a login came before the menu was built.
    m_items[LogOut]->setEnabled(false);

    connect(m_items[UnloadAllForms], &QAction::triggered, this, &MainMenu::unloadAllFormsChosen);
    connect(m_items[OpenRelease], &QAction::triggered, this, &MainMenu::openReleaseChosen);
    connect(m_items[ForumRules], &QAction::triggered, this, &MainMenu::forumRulesChosen);
    connect(m_items[Help], &QAction::triggered, this, &MainMenu::helpChosen);
    connect(m_items[About], &QAction::triggered, this, &MainMenu::aboutChosen);
    connect(m_items[LogOut], &QAction::triggered, this, &MainMenu::logOutChosen);
    connect(m_items[TorrentSettings], &QAction::triggered, this, &MainMenu::torrentSettingsChosen);
}

// Separators are returned like other actions: 3 gives the first one, while -1 and 12 give nullptr.
QAction* MainMenu::item(int index) const {
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items[index];
}

} // namespace relquill
