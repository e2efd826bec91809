#include "post/tag_table.h"

#include "core/cp1251.h"
#include "core/file_io.h"
#include "core/text.h"
#include "core/block_replace.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>

namespace relquill {

namespace {

constexpr char kWildcard = '$';
// How much a table may go over the text in all, row by row: 64 times the text it starts from, and
// 1 MiB more for small texts. A row costs the text's size, and each place it replaces costs as much
// as this many bytes of text more (replacing every single byte is far slower than copying it). A real
// table (a few dozen rows, most of them passed over by the filter below) uses a fraction; thousands of
// rows that each rewrite the whole text would take minutes.
std::size_t passBudget(std::size_t textSize) {
    return 64 * textSize + (std::size_t{1} << 20);
}
constexpr std::size_t kPlaceCost = 32;

std::size_t countWildcards(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), kWildcard));
}

// The size of `pattern` with every "$" standing for `inner`.
std::size_t filledSize(std::string_view pattern, std::size_t wildcards, std::string_view inner) {
    return pattern.size() - wildcards + wildcards * inner.size();
}

// `made` hears of every replacement text the row may put in.
std::string applyPatternRow(std::string_view text, const TagTable::Row& row, std::size_t& budget,
                            std::size_t limit, std::size_t& blocks, bool& outOfBudget,
                            const std::function<void(std::string_view)>& made) {
    const std::size_t wildcard = row.source.find(kWildcard);
    const std::string_view start = std::string_view(row.source).substr(0, wildcard);
    const std::string_view end = std::string_view(row.source).substr(wildcard + 1);
    BlockRule rule;
    rule.occurrence = [&row](std::string_view inner) { return replaceAll(row.source, "$", inner); };
    rule.occurrenceSize = [&row, count = countWildcards(row.source)](std::string_view inner) {
        return filledSize(row.source, count, inner);
    };
    rule.replacementSize = [&row, count = countWildcards(row.replacement)](std::string_view inner) {
        return filledSize(row.replacement, count, inner);
    };
    rule.replacement = [&row, &made](std::string_view inner) {
        std::string replacement = replaceAll(row.replacement, "$", inner);
        made(replacement);
        return replacement;
    };
    // With one "$" the occurrence of a block is the block itself (its end text holds no "$").
    rule.occurrenceIsBlock = countWildcards(row.source) == 1;
    rule.keepsStructure = [start](std::string_view replacement) {
        return cannotFormMarker(replacement, start);
    };
    return replaceBlocks(text, start, end, rule, budget, limit, &blocks, &outOfBudget);
}

// Which bytes and byte pairs the text may hold: a row whose source has a pair the text lacks cannot
// match, and is passed over without a scan. It may only err on the side of "may hold": after a row
// has replaced something, every pair of its replacement is added, and its first and last byte may
// stand next to anything.
class PairFilter {
public:
    explicit PairFilter(std::string_view text) { rebuild(text); }

    void rebuild(std::string_view text) {
        m_pairs.fill(0);
        m_bytes.fill(0);
        if (text.empty())
            return;
        // Pairs alone in the loop; every byte but the last starts a pair.
        unsigned previous = static_cast<unsigned char>(text[0]);
        for (std::size_t i = 1; i < text.size(); ++i) {
            const unsigned byte = static_cast<unsigned char>(text[i]);
            set(previous << 8 | byte);
            previous = byte;
        }
        for (unsigned byte = 0; byte < 256; ++byte) {
            const std::size_t row = byte * 256 / 64;
            if (m_pairs[row] | m_pairs[row + 1] | m_pairs[row + 2] | m_pairs[row + 3])
                m_bytes[byte / 64] |= std::uint64_t{1} << (byte % 64);
        }
        m_bytes[previous / 64] |= std::uint64_t{1} << (previous % 64);
    }

    void addReplacement(std::string_view replacement) {
        add(replacement);
        const unsigned first = static_cast<unsigned char>(replacement.front());
        const unsigned last = static_cast<unsigned char>(replacement.back());
        for (unsigned other = 0; other < 256; ++other) {
            set(other * 256 + first);
            set(last * 256 + other);
        }
    }

    bool mayHold(std::string_view source) const {
        for (std::size_t i = 0; i < source.size(); ++i) {
            const unsigned byte = static_cast<unsigned char>(source[i]);
            if (!(m_bytes[byte / 64] >> (byte % 64) & 1))
                return false;
            if (i > 0 && !test(static_cast<unsigned char>(source[i - 1]) * 256u + byte))
                return false;
        }
        return true;
    }

private:
    void add(std::string_view text) {
        unsigned previous = 256;
        for (const char c : text) {
            const unsigned byte = static_cast<unsigned char>(c);
            m_bytes[byte / 64] |= std::uint64_t{1} << (byte % 64);
            if (previous < 256)
                set(previous * 256 + byte);
            previous = byte;
        }
    }
    void set(unsigned pair) { m_pairs[pair / 64] |= std::uint64_t{1} << (pair % 64); }
    bool test(unsigned pair) const { return m_pairs[pair / 64] >> (pair % 64) & 1; }

    std::array<std::uint64_t, 65536 / 64> m_pairs{};
    std::array<std::uint64_t, 256 / 64> m_bytes{};
};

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

TagTable TagTable::load(const std::filesystem::path& file, std::string* problem) {
    const FileRead read = readFile(file);
    if (problem && read.failure != ReadFailure::Missing)
        *problem = readFailureMessage(file, read.failure);
    return read.ok() ? fromText(cp1251ToUtf8(read.bytes)) : TagTable();
}

std::string TagTable::apply(std::string text) const {
    std::size_t budget = literalWorkBudget(text.size());
    const std::size_t limit = sizeLimit(text.size());
    return apply(std::move(text), budget, limit);
}

std::size_t TagTable::sizeLimit(std::size_t textSize) {
    return 16 * textSize + (std::size_t{256} << 10);
}

std::string TagTable::apply(std::string text, std::size_t& budget, std::size_t limit, bool* cutShort) const {
    bool outOfBudget = false;
    PairFilter filter(text);
    std::size_t passes = passBudget(text.size());
    // A row the filter lets through goes over the whole text at least once.
    auto pass = [&passes, &text] {
        if (passes < text.size())
            return false;
        passes -= text.size();
        return true;
    };
    auto charge = [&passes](std::size_t places) { passes -= std::min(passes, places * kPlaceCost); };
    for (const Row& row : m_rows) {
        const std::size_t wildcard = row.source.find(kWildcard);
        std::size_t places = 0;
        if (wildcard == std::string::npos) {
            if (!filter.mayHold(row.source))
                continue;
            if (!pass()) {
                outOfBudget = true;
                break;
            }
            replaceAllWithin(text, row.source, row.replacement, limit, &places);
            if (places > 0 && row.replacement.empty())
                filter.rebuild(text); // the two sides of what went are now neighbours
            else if (places > 0)
                filter.addReplacement(row.replacement);
        } else {
            const std::string_view source = row.source;
            if (!filter.mayHold(source.substr(0, wildcard)) || !filter.mayHold(source.substr(wildcard + 1)))
                continue;
            if (!pass()) {
                outOfBudget = true;
                break;
            }
            bool emptied = false;
            text = applyPatternRow(text, row, budget, limit, places, outOfBudget,
                                   [&](std::string_view replacement) {
                                       if (replacement.empty())
                                           emptied = true;
                                       else
                                           filter.addReplacement(replacement);
                                   });
            if (emptied)
                filter.rebuild(text);
        }
        charge(places);
    }
    if (cutShort)
        *cutShort = outOfBudget;
    return text;
}

} // namespace relquill
