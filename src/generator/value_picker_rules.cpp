/*
 * Joins the marked values into one line and trims the leftover separators from its ends.
 */
#include "generator/value_picker_rules.h"

#include "core/text.h"

namespace relquill {

std::string pickedText(const std::vector<std::string>& markedValues) {
    std::string joined;
    for (const std::string& value : markedValues)
        joined += value + "\r\n";
    // Views joined after its reassignment. Values "a" and "b" give "a, b, ", then "a, b," without
    // spaces and "a, b" without commas.
    std::string_view text = joined = replaceAll(joined, "\r\n", ", ");
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    const auto firstKept = text.find_first_not_of(',');
    if (firstKept == std::string_view::npos)
        return {};
    text = text.substr(firstKept, text.find_last_not_of(',') - firstKept + 1);
    return std::string(text);
}

} // namespace relquill
