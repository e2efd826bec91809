#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace relquill {

// The chat's user list: names in arrival order and, in a parallel list, their icon entries (0 online,
// 1 away). A user whose status is neither "on" nor "dnd" gets a name but no icon entry, so from there
// on the two lists no longer line up; the list is drawn as it stands, each row with the icon entry of
// the same position.
class ChatUserList {
public:
    static constexpr int kNoIcon = -1;

    // 0 for "on", 1 for "dnd", kNoIcon for anything else.
    static int iconForStatus(std::string_view status);

    void clear();
    void add(std::string_view status, std::string name);
    // The first row whose name equals `name` without regard to letter case; -1 when none.
    int find(std::string_view name) const;
    // Removes the name at `row` and the icon entry at the same position (when there is one).
    bool removeAt(int row);
    // Sets the icon entry at `row` when the status is "on" or "dnd" and the entry exists.
    bool setStatusAt(int row, std::string_view status);

    int size() const { return static_cast<int>(m_names.size()); }
    const std::string& nameAt(int row) const { return m_names.at(static_cast<std::size_t>(row)); }
    int iconAt(int row) const; // kNoIcon when the row has no icon entry
    const std::vector<std::string>& names() const { return m_names; }
    const std::vector<int>& icons() const { return m_icons; }

private:
    std::vector<std::string> m_names;
    std::vector<int> m_icons;
};

} // namespace relquill
