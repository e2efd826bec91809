/*
 * Readies JSON from outside for a parser and splits lookup paths into steps. prepareJson() copies
 * the text in one pass, counting brackets and quoting whole numbers that are too big, and leaves
 * the grammar to the parser. jsonPathSteps() works on the path alone, so whether a step leads
 * anywhere is for its caller to find out. The two share no state.
 */
#include "hosting/json_rules.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace relquill {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The end of the number starting at `at` (a "-" or a digit), as far as number characters go.
std::size_t numberEnd(std::string_view text, std::size_t at) {
    // Takes the whole run without judging it: "1-2" is one piece, which is copied unchanged for
    // the parser to refuse.
    while (at < text.size() &&
           (isDigit(text[at]) || std::string_view("+-.eE").find(text[at]) != std::string_view::npos))
        ++at;
    return at;
}

// A whole number as JSON writes it ("-"? and digits without a leading zero) that no 64-bit integer holds.
bool isWholeBeyond64Bits(std::string_view number) {
    const std::string_view digits = number.starts_with('-') ? number.substr(1) : number;
    // Fractions and exponents such as 1.5 or 1e30 stop here and stay numbers.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos ||
        (digits.size() > 1 && digits.front() == '0'))
        return false;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The range is the signed one: 9223372036854775807 stays a number, 9223372036854775808 is
    // quoted.
    return error == std::errc::result_out_of_range;
}

} // namespace

PreparedJson prepareJson(std::string_view text) {
    PreparedJson prepared;
    if (text.size() > kLargestJson) {
        prepared.problem = "длиннее " + std::to_string(kLargestJson >> 20) + " МиБ";
        return prepared;
    }
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::string out;
    out.reserve(text.size());
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Texts are copied whole, so brackets and digits inside them are neither counted nor
        // quoted.
        if (c == '"') { // a text, to its closing quote (or the end: the parser says what is wrong)
            const std::size_t start = i;
            for (++i; i < text.size() && text[i] != '"'; ++i)
                i += text[i] == '\\';
            out += text.substr(start, i - start + 1);
            continue;
        }
        if (c == '[' || c == '{') {
            // The 64th open bracket passes and the 65th is refused.
            if (++depth > kDeepestJson) {
                prepared.problem = "вложено глубже " + std::to_string(kDeepestJson) + " уровней";
                return prepared;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == '-' || isDigit(c)) {
            const std::size_t end = numberEnd(text, i);
            const std::string_view number = text.substr(i, end - i);
            if (isWholeBeyond64Bits(number))
                out += '"' + std::string(number) + '"';
            else
                out += number;
            // The loop's own ++i then lands on the first character after the number.
            i = end - 1;
            continue;
        }
        out += c;
    }
    prepared.text = std::move(out);
    return prepared;
}

// "files[0].url" gives the member files, the index 0 and the member url. An empty path or "$"
// gives no steps, which means the root itself. Dots only separate, so "a..b" reads as "a.b".
std::optional<std::vector<JsonStep>> jsonPathSteps(std::string_view path) {
    std::vector<JsonStep> steps;
    std::size_t i = path.starts_with('$') ? 1 : 0;
    while (i < path.size()) {
        if (path[i] == '.') {
            ++i;
            continue;
        }
        if (path[i] == '[') {
            const std::size_t close = path.find(']', i);
            if (close == std::string_view::npos)
                return std::nullopt;
            const std::string_view inside = path.substr(i + 1, close - i - 1);
            i = close + 1;
            if (inside.size() >= 2 && (inside.front() == '\'' || inside.front() == '"') &&
                inside.back() == inside.front()) {
                steps.push_back({std::string(inside.substr(1, inside.size() - 2)), std::nullopt});
                continue;
            }
            std::size_t index = 0;
            const auto [end, error] = std::from_chars(inside.data(), inside.data() + inside.size(), index);
            // All of the inside must be digits: "1x" stops short of the end, and "-1" fails
            // because the index is unsigned.
            if (inside.empty() || inside.size() > 9 || error != std::errc() ||
                end != inside.data() + inside.size())
                return std::nullopt;
            steps.push_back({{}, index});
            continue;
        }
        const std::size_t end = std::min(path.find_first_of(".[", i), path.size());
        steps.push_back({std::string(path.substr(i, end - i)), std::nullopt});
        i = end;
    }
    return steps;
}

} // namespace relquill
