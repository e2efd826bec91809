#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace relquill {

// The values a list file offers the value picker, in file order (UTF-8). A line ends at CR with an
// optional LF after it (a lone LF stays inside its value), Ctrl-Z ends the file, empty lines are
// values of their own and nothing is trimmed.
std::vector<std::string> parsePickerList(std::string_view cp1251Bytes);

// The same for a file; a missing or unreadable file (or an empty path) offers nothing.
std::vector<std::string> readPickerList(const std::filesystem::path& file);

// The text the picker hands to its field: the marked values in list order, each followed by a line
// break, the line breaks then turned into ", ", spaces and then commas cut off both ends of the whole
// text. Nothing marked gives "".
std::string pickedText(const std::vector<std::string>& markedValues);

} // namespace relquill
