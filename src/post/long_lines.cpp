/*
 * Copies a text line by line in a single pass, shortening overlong lines and noting how many were
 * cut and where the first was.
 */
#include "post/long_lines.h"

#include "core/cp1251.h"

namespace relquill {

CutLines cutLongLines(std::string_view utf8, std::size_t longest) {
    CutLines result;
    result.text.reserve(utf8.size());
    std::size_t line = 1;
    std::size_t begin = 0;
    while (begin <= utf8.size()) {
        std::size_t end = utf8.find_first_of("\r\n", begin);
        if (end == std::string_view::npos)
            end = utf8.size();
        const std::string_view content = utf8.substr(begin, end - begin);
        // Only a line of more bytes than characters allowed can hold too many characters.
        const std::string_view kept = content.size() > longest ? utf8Left(content, longest) : content;
        if (kept.size() < content.size()) {
            ++result.cutLines;
            if (result.firstCut == 0)
                result.firstCut = line;
        }
        result.text += kept;
        if (end == utf8.size())
            break;
        // CR LF counts as one break: in "a\r\nb" `end` is 1 and `begin` moves on to 3. Taken as
        // two breaks, it would add an empty line and make later line numbers too high.
        const std::size_t breakSize = utf8.compare(end, 2, "\r\n") == 0 ? 2 : 1;
        result.text.append(utf8, end, breakSize);
        begin = end + breakSize;
        ++line;
    }
    return result;
}

} // namespace relquill
