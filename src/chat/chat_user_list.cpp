/*
 * Keeps the names and their icon entries in two vectors addressed by the same row number. There
 * are never more icon entries than names, because add() adds at most one per name and removeAt()
 * drops the entry at the removed position if it exists. Lookups by row therefore check the icon
 * vector's own size.
 */
#include "chat/chat_user_list.h"

#include "core/case_fold.h"

namespace relquill {

int ChatUserList::iconForStatus(std::string_view status) {
    if (status == "on")
        return 0;
    if (status == "dnd")
        return 1;
    return kNoIcon;
}

void ChatUserList::clear() {
    m_names.clear();
    m_icons.clear();
}

void ChatUserList::add(std::string_view status, std::string name) {
    const int icon = iconForStatus(status);
    if (icon != kNoIcon)
        m_icons.push_back(icon);
    m_names.push_back(std::move(name));
}

int ChatUserList::find(std::string_view name) const {
    const std::string folded = foldCase(name);
    // With duplicate names the earliest row wins; folding both sides makes "ANNA" match "Anna".
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (foldCase(m_names[i]) == folded)
            return static_cast<int>(i);
    }
    return -1;
}

bool ChatUserList::removeAt(int row) {
    if (row < 0 || row >= size())
        return false;
    const auto index = static_cast<std::size_t>(row);
    m_names.erase(m_names.begin() + row);
    if (index < m_icons.size())
        m_icons.erase(m_icons.begin() + row);
    return true;
}

bool ChatUserList::setStatusAt(int row, std::string_view status) {
    const int icon = iconForStatus(status);
    if (icon == kNoIcon || row < 0 || static_cast<std::size_t>(row) >= m_icons.size())
        return false;
    m_icons[static_cast<std::size_t>(row)] = icon;
    return true;
}

int ChatUserList::iconAt(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= m_icons.size())
        return kNoIcon;
    return m_icons[static_cast<std::size_t>(row)];
}

} // namespace relquill
