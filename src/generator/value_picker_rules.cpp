#include "generator/value_picker_rules.h"

#include "core/cp1251.h"
#include "core/file_io.h"
#include "core/text.h"

namespace relquill {

std::vector<std::string> parsePickerList(std::string_view cp1251Bytes) {
    const auto end = cp1251Bytes.find('\x1A');
    if (end != std::string_view::npos)
        cp1251Bytes = cp1251Bytes.substr(0, end);
    std::vector<std::string> values;
    for (std::string_view line : splitLinesAtCr(cp1251Bytes))
        values.push_back(cp1251ToUtf8(line));
    return values;
}

std::vector<std::string> readPickerList(const std::filesystem::path& file) {
    if (file.empty())
        return {};
    const auto bytes = readFileBytes(file);
    if (!bytes)
        return {};
    return parsePickerList(*bytes);
}

std::string pickedText(const std::vector<std::string>& markedValues) {
    std::string joined;
    for (const std::string& value : markedValues)
        joined += value + "\r\n";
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
