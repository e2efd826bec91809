/*
 * Reads numbers from text, replaces and fills in parts of it, and cuts it into blocks, trimmed
 * pieces or lines. The work is done on bytes without regard to the locale. Trimming and line
 * splitting return views into the caller's text, which must outlive them, while replaceAll and
 * fillMask build new strings.
 */
#include "core/text.h"

#include <limits>

namespace relquill {

namespace {
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
} // namespace

// Reads an optional sign and the digits after it and stops at the first other character. Leading
// blanks are not skipped: "-12ab" gives -12, but " 12" gives 0, as does empty text.
long long textToInt(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr long long kMax = std::numeric_limits<long long>::max();
    long long result = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        const int digit = text[i] - '0';
        // Checked before multiplying, because signed overflow is undefined. With
        // 922337203685477580 read so far, a 7 still fits and gives the maximum; an 8 makes the
        // result stay at the limit for its sign.
        if (result > (kMax - digit) / 10)
            return negative ? std::numeric_limits<long long>::min() : kMax;
        result = result * 10 + digit;
    }
    return negative ? -result : result;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    // An empty `from` would be found at every position without moving `pos`, and the loop would
    // not end.
    if (from.empty())
        return std::string(text);
    std::string result;
    result.reserve(text.size());
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos)
            break;
        result.append(text, pos, hit - pos);
        result.append(to);
        // The search goes on behind the match in the source, so inserted text is not searched
        // again: "aaa" with "aa" replaced by "a" gives "aa".
        pos = hit + from.size();
    }
    result.append(text, pos);
    return result;
}

// Puts the values in for %1, %2 and so on, counted from 1, and turns "%%" into one percent sign. A
// number without a value stays as written: "%1-%%-%3" with the values "a" and "b" gives "a-%-%3".
std::string fillMask(std::string_view mask, const std::vector<std::string>& values) {
    std::string result;
    result.reserve(mask.size());
    std::size_t i = 0;
    while (i < mask.size()) {
        const std::size_t percent = mask.find('%', i);
        if (percent == std::string_view::npos) {
            result.append(mask, i);
            break;
        }
        result.append(mask, i, percent - i);
        i = percent + 1;
        if (i < mask.size() && mask[i] == '%') {
            result += '%';
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < mask.size() && isDigit(mask[end]))
            ++end;
        const std::string_view digits = mask.substr(i, end - i);
        // More than nine digits count as no number, and 0 then takes the same path as a bare
        // percent sign.
        const long long n = digits.empty() || digits.size() > 9 ? 0 : textToInt(digits);
        if (n >= 1 && static_cast<std::size_t>(n) <= values.size()) {
            result.append(values[static_cast<std::size_t>(n - 1)]);
            i = end;
        } else {
            // `i` stays just behind the percent sign, so the digits are copied as plain text in
            // the next round.
            result += '%';
        }
    }
    return result;
}

BlockSearchResult blockSearch(std::string_view text, std::string_view start, std::string_view end) {
    BlockSearchResult result;
    if (start.empty() || end.empty()) {
        result.failed = true;
        return result;
    }
    std::size_t pos = 0;
    for (;;) {
        const std::size_t open = text.find(start, pos);
        if (open == std::string_view::npos) {
            // Running out of start marks is a failure only when no block was found.
            result.failed = result.blocks.empty();
            return result;
        }
        const std::size_t inner = open + start.size();
        const std::size_t close = text.find(end, inner);
        // A start mark without its end fails the search, but the blocks found before it stay in
        // the result: "[a][b" with "[" and "]" gives "a" and a failure.
        if (close == std::string_view::npos) {
            result.failed = true;
            return result;
        }
        result.blocks.push_back(text.substr(inner, close - inner));
        pos = close + end.size();
    }
}

std::string_view trimBlanks(std::string_view text) {
    return trimCharacters(text, " \t");
}

std::string_view trimCharacters(std::string_view text, std::string_view characters) {
    const std::size_t first = text.find_first_not_of(characters);
    if (first == std::string_view::npos)
        return text.substr(text.size());
    // The last search cannot come up empty, since a character to keep was found above.
    return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

namespace {
// CR and CR LF each end one line in both forms; the parameter decides whether a lone LF does too.
// "a\nb\r\nc" gives three lines with it, and without it two, the first holding the LF.
template <bool kLoneLfEnds> std::vector<std::string_view> split(std::string_view content) {
    std::vector<std::string_view> lines;
    std::size_t begin = 0;
    std::size_t i = 0;
    while (i < content.size()) {
        const char c = content[i];
        if (c == '\r') {
            lines.push_back(content.substr(begin, i - begin));
            i += (i + 1 < content.size() && content[i + 1] == '\n') ? 2 : 1;
            begin = i;
        } else if (kLoneLfEnds && c == '\n') {
            lines.push_back(content.substr(begin, i - begin));
            begin = ++i;
        } else {
            ++i;
        }
    }
    // Only text behind the last line end makes a further line, so "a\r\n" gives one line and empty
    // content none.
    if (begin < content.size())
        lines.push_back(content.substr(begin));
    return lines;
}
} // namespace

std::vector<std::string_view> splitLines(std::string_view content) {
    return split<true>(content);
}
std::vector<std::string_view> splitLinesAtCr(std::string_view content) {
    return split<false>(content);
}

} // namespace relquill
