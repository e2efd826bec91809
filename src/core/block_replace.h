#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace relquill {

// Replacing blocks. The blocks of a text are found once: `start`, then the first `end` after it,
// repeated after each end, stopping at a start with no end after it. Then, block after block, every
// occurrence of `occurrence(inner)` in the current text is replaced by `replacement(inner)`.
//
// Done literally that is one pass over the whole text per block. When every occurrence is the block
// itself (start + inner + end), no block holds a further `start`, and `keepsStructure` says of every
// replacement that it cannot make a new `start` where it stands, each block can simply be replaced where
// it lies, in one pass, with the same result; otherwise the literal way is taken.
//
// The literal way can take time quadratic in the text (a post full of nested blocks, a garbage table),
// so it draws on a work budget, counted in characters scanned and built, shared by a whole conversion:
// once it is spent, the blocks still waiting are left as they are; so are blocks whose replacement
// would make the text longer than `limit`. Ordinary posts never come near either.
//
// A rule that can tell the sizes of its texts beforehand (`occurrenceSize`, `replacementSize`) never
// has one built that could not take part: replacements that together are longer than `limit` (the
// text is then left as it is), an occurrence longer than the text. A few "$" in a garbage table would
// otherwise ask for gigabytes.
struct BlockRule {
    std::function<std::string(std::string_view inner)> occurrence;
    std::function<std::string(std::string_view inner)> replacement;
    bool occurrenceIsBlock = false;
    std::function<bool(std::string_view replacement)> keepsStructure;
    std::function<std::size_t(std::string_view inner)> occurrenceSize;
    std::function<std::size_t(std::string_view inner)> replacementSize;
};

// `blocks`, when given, is told how many blocks the text held; `outOfBudget`, when given, is set when
// blocks were left as they are because the budget was spent.
std::string replaceBlocks(std::string_view text, std::string_view start, std::string_view end,
                          const BlockRule& rule, std::size_t& budget, std::size_t limit,
                          std::size_t* blocks = nullptr, bool* outOfBudget = nullptr);

// Replaces every occurrence of `from` by `to` as replaceAll does, in place, unless the result would be
// longer than `limit`: then the text stays as it was and false is returned. Tables and values that feed
// on themselves ("a;aa" row after row) would otherwise grow without end. `replaced` is told how many
// occurrences were replaced (0 when the text stayed as it was).
bool replaceAllWithin(std::string& text, std::string_view from, std::string_view to, std::size_t limit,
                      std::size_t* replaced = nullptr);

// The budget of one conversion of a text of the given size: 64 passes over it and 1 MiB. A post that
// needs the literal way for a row of many blocks (one nested "[url]" among hundreds of links) may
// have its last blocks of that row left as they are in a long post.
std::size_t literalWorkBudget(std::size_t textSize);

// Whether `replacement`, put anywhere in a text in place of something else, cannot make a new
// occurrence of `marker`: it is not empty, does not hold it, does not start with the tail of it or end
// with the head of it, and is not a piece of it.
bool cannotFormMarker(std::string_view replacement, std::string_view marker);

} // namespace relquill
