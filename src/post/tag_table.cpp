#include "post/tag_table.h"

#include "core/cp1251.h"
#include "core/file_io.h"
#include "core/text.h"
#include "post/block_replace.h"

#include <algorithm>

namespace relquill {

namespace {

constexpr char kWildcard = '$';

std::string applyPatternRow(std::string_view text, const TagTable::Row& row, std::size_t& budget,
                            std::size_t limit) {
    const std::size_t wildcard = row.source.find(kWildcard);
    const std::string_view start = std::string_view(row.source).substr(0, wildcard);
    const std::string_view end = std::string_view(row.source).substr(wildcard + 1);
    BlockRule rule;
    rule.occurrence = [&row](std::string_view inner) { return replaceAll(row.source, "$", inner); };
    rule.replacement = [&row](std::string_view inner) { return replaceAll(row.replacement, "$", inner); };
    // With one "$" the occurrence of a block is the block itself (its end text holds no "$").
    rule.occurrenceIsBlock = std::count(row.source.begin(), row.source.end(), kWildcard) == 1;
    rule.keepsStructure = [start](std::string_view replacement) {
        return cannotFormMarker(replacement, start);
    };
    return replaceBlocks(text, start, end, rule, budget, limit);
}

} // namespace

TagTable TagTable::fromText(std::string_view utf8) {
    TagTable table;
    for (std::string_view line : splitLinesAtCr(utf8)) {
        const std::size_t separator = line.find(';');
        if (separator == std::string_view::npos || separator == 0)
            continue;
        table.m_rows.push_back(
            {std::string(line.substr(0, separator)), std::string(line.substr(separator + 1))});
    }
    return table;
}

TagTable TagTable::load(const std::filesystem::path& file) {
    const auto bytes = readFileBytes(file);
    return bytes ? fromText(cp1251ToUtf8(*bytes)) : TagTable();
}

std::string TagTable::apply(std::string text) const {
    std::size_t budget = literalWorkBudget(text.size());
    const std::size_t limit = sizeLimit(text.size());
    return apply(std::move(text), budget, limit);
}

std::size_t TagTable::sizeLimit(std::size_t textSize) {
    return 16 * textSize + (std::size_t{4} << 20);
}

std::string TagTable::apply(std::string text, std::size_t& budget, std::size_t limit) const {
    for (const Row& row : m_rows) {
        if (row.source.find(kWildcard) == std::string::npos)
            replaceAllWithin(text, row.source, row.replacement, limit);
        else
            text = applyPatternRow(text, row, budget, limit);
    }
    return text;
}

} // namespace relquill
