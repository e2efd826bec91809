#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace relquill {

// A text editor lays out a line as one piece, at a cost that grows faster than the line: one line of
// a few million characters (a value from a shared release file) keeps the window busy for minutes.
// Texts for the Post window are cut to lines it lays out at once; no real post comes near these.
inline constexpr std::size_t kLongestPostLine = 20000; // characters
inline constexpr std::size_t kLongestTitle = 2000;     // characters

struct CutLines {
    std::string text;
    std::size_t cutLines = 0; // how many lines were cut
    std::size_t firstCut = 0; // the first of them, 1-based; 0 when none was
};

// Every line of `utf8` (ending at CR LF, CR or LF) longer than `longest` characters keeps its first
// `longest` characters; the rest of that line goes, the line breaks and the other lines stay.
CutLines cutLongLines(std::string_view utf8, std::size_t longest);

} // namespace relquill
