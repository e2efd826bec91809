#include "post/report_columns.h"

#include <cstddef>
#include <map>

namespace relquill {

namespace {

constexpr int kLinesOfAReport = 3;

constexpr std::size_t kNarrowestColumn = 12;

// The column (in characters) of a line's colon that follows a name padded with spaces ("Format   : AVC");
// 0 for a line without one. A prose line such as "Note : see below" has no padding before its colon.
std::size_t colonColumn(std::string_view line) {
    if (line.empty() || line.front() == ' ' || line.front() == '\t')
        return 0;
    const std::size_t space = line.find(" : ");
    if (space == std::string_view::npos || space < kNarrowestColumn || line[space - 1] != ' ')
        return 0;
    std::size_t characters = 0;
    for (std::size_t i = 0; i <= space; ++i)
        characters += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80; // not a continuation byte
    return characters;
}

} // namespace

bool holdsColumnReport(std::string_view utf8) {
    std::map<std::size_t, int> linesAt;
    while (!utf8.empty()) {
        const std::size_t end = utf8.find_first_of("\r\n");
        const std::string_view line = utf8.substr(0, end);
        const std::size_t column = colonColumn(line);
        if (column != 0 && ++linesAt[column] >= kLinesOfAReport)
            return true;
        if (end == std::string_view::npos)
            break;
        utf8.remove_prefix(end + 1);
    }
    return false;
}

} // namespace relquill
