#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace relquill {

class TagTable;

// The forms in which the forum knows one tag name.
struct BbcodeTagForms {
    std::string name;
    bool bare = false;                  // [name]
    bool closing = false;               // [/name]; a name without it stands alone, like [*]
    bool anyArgument = false;           // [name=$]
    std::vector<std::string> arguments; // [name=value] with a fixed value, like [list=1]
};

// The tags this forum knows, read off the tag table's row sources: every tag that a source holds
// ("[b]", "[url=$]", "[/quote]", "<br>[*]", "[img=right]$[/img]") adds its form to its name. "[code]" and
// "[/code]" are always known: the conversion protects code blocks without the table's help. Names
// match exactly, as the table's rows do.
class BbcodeKnownTags {
public:
    static constexpr int kNone = -1;

    BbcodeKnownTags();
    static BbcodeKnownTags fromTable(const TagTable& table);
    static BbcodeKnownTags fromSources(const std::vector<std::string>& sources);

    int find(std::string_view name) const;
    // The known name equal to `word` without regard to ASCII letter case, else kNone.
    int findIgnoringCase(std::string_view word) const;
    // The known name of three letters or more nearest to `word` within one edit (two for words of six
    // letters or more; a swap of neighbours is one edit), else kNone. Only likely names are compared:
    // those of a near length that share the word's first or last letter, at most kNearestBucket of
    // each such kind in table order. Each comparison takes one from `budget`; an empty budget gives
    // kNone, so a hostile table and post together cost at most that many comparisons.
    int nearest(std::string_view word, std::size_t& budget) const;

    static constexpr std::size_t kNearestBucket = 32;

    const BbcodeTagForms& forms(int id) const { return m_tags[static_cast<std::size_t>(id)]; }
    std::size_t size() const { return m_tags.size(); }

private:
    void add(std::string_view source);
    BbcodeTagForms& formsOf(std::string_view name);

    std::vector<BbcodeTagForms> m_tags;
    std::map<std::string, int, std::less<>> m_byName;
    std::map<std::string, int, std::less<>> m_byLowerName;
    // Candidates for `nearest`: by length and the first letter, and by length and the last letter.
    std::map<std::pair<std::size_t, char>, std::vector<int>> m_byFirstLetter;
    std::map<std::pair<std::size_t, char>, std::vector<int>> m_byLastLetter;
};

} // namespace relquill
