#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace relquill {

// Text to whole number: an optional "+" or "-", then decimal digits up to the first other character;
// no digit gives 0. Values beyond the range of long long saturate.
long long textToInt(std::string_view text);

// Replaces every occurrence of `from` by `to`, scanning left to right and resuming after each
// inserted text (inserted text is never rescanned). An empty `from` replaces nothing. Linear in the
// length of the text.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

// Fills a placeholder mask: "%%" is one "%"; "%n" (n = the whole run of digits after "%") is the n-th
// value (1-based) when there is one; everything else stays as it is. Values are never rescanned.
std::string fillMask(std::string_view mask, const std::vector<std::string>& values);

// The blocks between a start marker and the next end marker, repeated from after each end marker.
// `failed` is set when the search ends at a start marker with no end marker after it, or when the text
// holds no start marker at all (so a search that found blocks can still fail at its last start).
struct BlockSearchResult {
    std::vector<std::string_view> blocks; // views into the searched text
    bool failed = false;
};
BlockSearchResult blockSearch(std::string_view text, std::string_view start, std::string_view end);

// Blanks (spaces and tabs) around a text removed.
std::string_view trimBlanks(std::string_view text);

// Any of `characters` around a text removed.
std::string_view trimCharacters(std::string_view text, std::string_view characters);

// Splits a text file's content into lines. A line ends at CR LF, a lone CR or a lone LF; a final line
// break does not start an empty line.
std::vector<std::string_view> splitLines(std::string_view content);

// Splits at CR (with an optional LF after it) only: a lone LF stays inside its line. A final line
// break does not start an empty line.
std::vector<std::string_view> splitLinesAtCr(std::string_view content);

} // namespace relquill
