#pragma once

#include "core/named_values.h"

#include <string_view>

namespace relquill {

// The private-message figures ("new/unread", e.g. "1/3") compared as texts, character by character,
// letters without regard to case; a text that goes on past the end of the other is the greater. The
// comparison is textual on purpose: the forum's figures are only ever compared, never counted.
int compareFigures(std::string_view a, std::string_view b);

// Decides on each tick of the main window's new-message check whether the popup is raised. It
// remembers the figures last announced. They start as an empty inbox, "0/0": starting from "0", the
// first page of a member with no messages at all ("0/0" sorts after "0") would announce nothing new.
class NewMessageCheck {
public:
    // `msg` is the forum session's current figures. True when they are greater than the announced
    // ones: they are then the announced figures, and the caller raises the popup. Figures that fall
    // below the announced ones (the member has read his messages) become the announced figures
    // without a popup, so that the next rise is announced again. No figures (none read yet, or emptied
    // by a log-out): never a popup, and the announced figures stay.
    bool tick(const Value& msg);

    const Value& announced() const { return m_announced; }

private:
    Value m_announced{"0/0"};
};

} // namespace relquill
