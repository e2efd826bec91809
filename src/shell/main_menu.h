#pragma once

#include <QMenu>
#include <QVector>

namespace relquill {

// The popup menu of the "меню" button. Items are known by index, the submenu's brackets taking none:
// 0 "опции" (submenu holding 1 and 2), 1 "настройки" (hidden: nothing to open yet), 2 "выгрузить все
// формы", 3 separator,
// 4 "открыть релиз", 5 "правила трекера", 6 separator, 7 "справка", 8 "о программе", 9 separator,
// 10 "выйти из аккаунта" (enabled only while logged in); 11 "настройки торрента…" (last in the submenu).
class MainMenu : public QMenu {
    Q_OBJECT
public:
    enum Item {
        Options = 0,
        Settings = 1,
        UnloadAllForms = 2,
        OpenRelease = 4,
        ForumRules = 5,
        Help = 7,
        About = 8,
        LogOut = 10,
        TorrentSettings = 11,
        kItemCount = 12
    };

    explicit MainMenu(QWidget* parent = nullptr);

    // The action of an item (a separator's too); nullptr outside 0..11.
    QAction* item(int index) const;

signals:
    void unloadAllFormsChosen();
    void openReleaseChosen();
    void forumRulesChosen();
    void helpChosen();
    void aboutChosen();
    void logOutChosen();
    void torrentSettingsChosen();

private:
    QVector<QAction*> m_items;
    QMenu* m_options;
};

} // namespace relquill
