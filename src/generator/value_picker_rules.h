#pragma once

#include <string>
#include <vector>

namespace relquill {

// The text the picker hands to its field: the marked values in list order, each followed by a line
// break, the line breaks then turned into ", ", spaces and then commas cut off both ends of the whole
// text. Nothing marked gives "".
std::string pickedText(const std::vector<std::string>& markedValues);

} // namespace relquill
