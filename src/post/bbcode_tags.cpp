/*
 * Gathers the tags held in the table's row sources and answers exact, case-blind and nearest-name
 * lookups over them. Each source is tokenized, and a tag with a fixed name adds its form to that
 * name's entry, created on first sight. An id is an index into m_tags; the name maps and letter
 * buckets hold these ids, so moving or removing an entry would break them.
 */
#include "post/bbcode_tags.h"

#include "core/case_fold.h"
#include "post/bbcode_tokens.h"
#include "post/tag_table.h"

#include <algorithm>
#include <array>

namespace relquill {

namespace {

constexpr char kWildcard = '$';
constexpr std::size_t kLongestWord = 16;

// Edits between two short words (insert, delete, change, swap of neighbours), or more than `limit`.
std::size_t editDistance(std::string_view a, std::string_view b, std::size_t limit) {
    // The length gap is the least number of edits possible, so a larger gap needs no table. The
    // size tests also keep the indexes inside the fixed rows.
    const std::size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    if (gap > limit || a.size() > kLongestWord || b.size() > kLongestWord)
        return limit + 1;
    using Row = std::array<std::size_t, kLongestWord + 1>;
    Row before{}, previous{}, current{};
    for (std::size_t j = 0; j <= b.size(); ++j)
        previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        std::size_t best = current[0];
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + change});
            // A swap reaches back two rows: for "ab" and "ba" the plain steps end at 2, while
            // before[0] + 1 gives 1.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                current[j] = std::min(current[j], before[j - 2] + 1);
            best = std::min(best, current[j]);
        }
        // No later cell can come back under the limit: even a swap, which skips this row, adds one
        // to a value that is already at least the limit.
        if (best > limit)
            return limit + 1;
        before = previous;
        previous = current;
    }
    return previous[b.size()];
}

} // namespace

BbcodeKnownTags::BbcodeKnownTags() {
    // This gives "code" id 0; a source such as "[code=$]" later adds to the same entry.
    BbcodeTagForms& code = formsOf("code");
    code.bare = true;
    code.closing = true;
}

BbcodeKnownTags BbcodeKnownTags::fromTable(const TagTable& table) {
    BbcodeKnownTags tags;
    for (const TagTable::Row& row : table.rows())
        tags.add(row.source);
    return tags;
}

BbcodeKnownTags BbcodeKnownTags::fromSources(const std::vector<std::string>& sources) {
    BbcodeKnownTags tags;
    for (const std::string& source : sources)
        tags.add(source);
    return tags;
}

void BbcodeKnownTags::add(std::string_view source) {
    // Code blocks are off so that whatever follows a "[code]" in a source is still read as tags.
    BbcodeTokenizer tokenizer(source, false, false);
    BbcodeToken token;
    while (tokenizer.next(token)) {
        if (token.kind == BbcodeTokenKind::Text || token.name.find(kWildcard) != std::string_view::npos)
            continue;
        BbcodeTagForms& forms = formsOf(token.name);
        // "[*]" has no argument and so counts as bare. "[img=right]$[/img]" adds the fixed value
        // "right" and the closing form.
        if (token.kind == BbcodeTokenKind::Close)
            forms.closing = true;
        else if (!token.hasArgument)
            forms.bare = true;
        else if (token.argument.find(kWildcard) != std::string_view::npos)
            forms.anyArgument = true;
        else if (std::find(forms.arguments.begin(), forms.arguments.end(), token.argument) ==
                 forms.arguments.end())
            forms.arguments.emplace_back(token.argument);
    }
}

// The reference points into m_tags, so it holds only until the next new name is added.
BbcodeTagForms& BbcodeKnownTags::formsOf(std::string_view name) {
    const auto found = m_byName.find(name);
    if (found != m_byName.end())
        return m_tags[static_cast<std::size_t>(found->second)];
    const int id = static_cast<int>(m_tags.size());
    m_tags.push_back(BbcodeTagForms{std::string(name), false, false, false, {}});
    m_byName.emplace(std::string(name), id);
    m_byLowerName.emplace(lowerAscii(name), id); // the first spelling in the table wins
    // nearest() tries no length below 3, and editDistance() rejects names above kLongestWord.
    if (name.size() >= 3 && name.size() <= kLongestWord) {
        for (auto [index, letter] :
             {std::pair{&m_byFirstLetter, name.front()}, std::pair{&m_byLastLetter, name.back()}}) {
            std::vector<int>& bucket = (*index)[{name.size(), lowerAscii(letter)}];
            if (bucket.size() < kNearestBucket)
                bucket.push_back(id);
        }
    }
    return m_tags.back();
}

int BbcodeKnownTags::find(std::string_view name) const {
    const auto found = m_byName.find(name);
    return found == m_byName.end() ? kNone : found->second;
}

int BbcodeKnownTags::findIgnoringCase(std::string_view word) const {
    const auto found = m_byLowerName.find(lowerAscii(word));
    return found == m_byLowerName.end() ? kNone : found->second;
}

int BbcodeKnownTags::nearest(std::string_view word, std::size_t& budget) const {
    if (word.empty() || word.size() > kLongestWord)
        return kNone;
    const std::size_t limit = word.size() >= 6 ? 2 : 1;
    int best = kNone;
    // A failed comparison gives limit + 1, which ties with this start value, but no id is below
    // kNone, so it is not taken.
    std::size_t bestDistance = limit + 1;
    const auto compare = [&](const std::map<std::pair<std::size_t, char>, std::vector<int>>& index,
                             std::size_t length, char letter) {
        const auto bucket = index.find({length, lowerAscii(letter)});
        if (bucket == index.end())
            return;
        for (const int id : bucket->second) {
            // When the caller's budget ends midway, the best name found so far still counts.
            if (budget == 0)
                return;
            --budget;
            const std::size_t distance = editDistance(word, m_tags[static_cast<std::size_t>(id)].name, limit);
            // Ties go to the name earlier in the table, whichever bucket offers it.
            if (distance < bestDistance || (distance == bestDistance && id < best)) {
                bestDistance = distance;
                best = id;
            }
        }
    };
    // For "qoute" the limit is 1, so lengths 4 to 6 are tried and "quote" is found at distance 1.
    // The test keeps the unsigned subtraction from wrapping.
    const std::size_t shortest = word.size() > limit ? word.size() - limit : 0;
    for (std::size_t length = std::max<std::size_t>(shortest, 3); length <= word.size() + limit; ++length) {
        compare(m_byFirstLetter, length, word.front());
        compare(m_byLastLetter, length, word.back());
    }
    return bestDistance <= limit ? best : kNone;
}

} // namespace relquill
