#pragma once

#include <string_view>

namespace relquill {

// Whether a post holds a report set in columns, as MediaInfo writes one: at least three lines of the
// form "Name<spaces>: value" whose colons stand in the same column. Such a report lines up only in a
// fixed-width font.
bool holdsColumnReport(std::string_view utf8);

} // namespace relquill
