/*
 * Replaces literal strings and delimited blocks while holding the growth of the result to a limit.
 * replaceBlocks() finds the blocks and builds their replacements, then splices them all in one
 * pass if the rule and the text show that this is sound. Otherwise it runs replaceAllWithin() over
 * the whole result once per block, paying for each pass from the caller's budget.
 * cannotFormMarker() tells whether an inserted text could contain or help to spell a marker.
 */
#include "post/block_replace.h"

#include "core/text.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace relquill {

namespace {

// Offsets into the unchanged source text. For "[code]x[/code]" at 0 they are 0, 6, 7 and 14.
struct Span {
    std::size_t begin;
    std::size_t innerBegin;
    std::size_t innerEnd;
    std::size_t end;
};

// Whether every occurrence of `start` before `stop` (overlapping ones included) begins a block: a
// start inside a block could be matched by another block's occurrence once earlier blocks changed.
bool startsOnlyAtBlocks(std::string_view text, std::string_view start, const std::vector<Span>& spans,
                        std::size_t stop) {
    // Spans and hits both ascend, so k only moves forward and the spans are walked once.
    std::size_t k = 0;
    for (std::size_t q = text.find(start); q != std::string_view::npos && q < stop;
         q = text.find(start, q + 1)) {
        while (k < spans.size() && spans[k].end <= q)
            ++k;
        if (k == spans.size() || q != spans[k].begin)
            return false;
    }
    return true;
}

} // namespace

// False means the limit was passed, and then the text is left as it was. A text already above the
// limit may still be changed as long as it does not grow.
bool replaceAllWithin(std::string& text, std::string_view from, std::string_view to, std::size_t limit,
                      bool* replaced) {
    if (replaced)
        *replaced = false;
    if (from.empty())
        return true;
    std::size_t hit = text.find(from);
    if (hit == std::string::npos)
        return true; // the usual case for most rows: no copy at all
    std::string result;
    result.reserve(text.size() >= limit ? text.size() : text.size() + (to.size() > from.size() ? 256 : 0));
    std::size_t pos = 0;
    // The search goes on behind the hit in the old text, so inserted text is not searched again:
    // "a" to "aa" ends, and "aaa" with "aa" to "b" gives "ba".
    for (; hit != std::string::npos; hit = text.find(from, pos)) {
        result.append(text, pos, hit - pos);
        result.append(to);
        pos = hit + from.size();
        // The result only gets longer from here, so the outcome is already certain.
        if (result.size() > limit && result.size() > text.size())
            return false;
    }
    result.append(text, pos);
    if (result.size() > limit && result.size() > text.size())
        return false;
    text = std::move(result);
    if (replaced)
        *replaced = true;
    return true;
}

// The unit is bytes of text passed over. A text of 10,000 bytes gets 17,417,216, enough for 1,741
// passes at that size.
std::size_t literalWorkBudget(std::size_t textSize) {
    constexpr std::size_t kPasses = 64;
    constexpr std::size_t kFloor = std::size_t{16} << 20;
    return kPasses * textSize + kFloor;
}

std::string replaceBlocks(std::string_view text, std::string_view start, std::string_view end,
                          const BlockRule& rule, std::size_t& budget, std::size_t limit) {
    if (start.empty() || end.empty())
        return std::string(text);

    std::vector<Span> spans;
    std::size_t stop = text.size();
    // Blocks do not nest: each runs to the first end marker after its start, so "[q]a[q]b[/q]" is
    // one block with the inner text "a[q]b".
    for (std::size_t pos = 0;;) {
        const std::size_t open = text.find(start, pos);
        if (open == std::string_view::npos)
            break;
        const std::size_t inner = open + start.size();
        const std::size_t close = text.find(end, inner);
        // With no end marker after this start, later starts have none either.
        if (close == std::string_view::npos) {
            stop = open;
            break;
        }
        spans.push_back({open, inner, close, close + end.size()});
        pos = close + end.size();
    }
    if (spans.empty())
        return std::string(text);

    // Equal inner texts give equal replacements: each is built once.
    std::unordered_map<std::string_view, std::string> replacements;
    bool onePass = rule.occurrenceIsBlock && rule.keepsStructure;
    for (const Span& span : spans) {
        const std::string_view inner = text.substr(span.innerBegin, span.innerEnd - span.innerBegin);
        auto [it, added] = replacements.try_emplace(inner);
        if (added) {
            it->second = rule.replacement(inner);
            if (onePass && !rule.keepsStructure(it->second))
                onePass = false;
        }
    }
    if (onePass)
        onePass = startsOnlyAtBlocks(text, start, spans, stop);

    if (onePass) {
        std::size_t size = text.size();
        for (const Span& span : spans) {
            const std::size_t added =
                replacements.at(text.substr(span.innerBegin, span.innerEnd - span.innerBegin)).size();
            // Subtracting first cannot wrap, because size still includes this block.
            size = size - (span.end - span.begin) + added;
            if (size > limit && size > text.size())
                return std::string(text);
        }
        std::string result;
        result.reserve(size);
        std::size_t pos = 0;
        for (const Span& span : spans) {
            result.append(text, pos, span.begin - pos);
            result += replacements.at(text.substr(span.innerBegin, span.innerEnd - span.innerBegin));
            pos = span.end;
        }
        result.append(text, pos);
        return result;
    }

    // Each pass changes every occurrence in the result so far, including any that earlier
    // replacements created. A block whose replacement would break the limit is skipped, and the
    // loop ends when the budget cannot cover a pass.
    std::string result(text);
    for (const Span& span : spans) {
        if (budget < result.size())
            break;
        budget -= result.size();
        const std::string_view inner = text.substr(span.innerBegin, span.innerEnd - span.innerBegin);
        replaceAllWithin(result, rule.occurrence(inner), replacements.at(inner), limit);
    }
    return result;
}

bool cannotFormMarker(std::string_view replacement, std::string_view marker) {
    if (replacement.empty())
        return false; // an emptied block joins its two neighbours, which may then spell the marker
    if (marker.empty())
        return true;
    if (replacement.find(marker) != std::string_view::npos ||
        marker.find(replacement) != std::string_view::npos)
        return false;
    // The neighbouring text may supply the rest of a marker. For "[/q]", a replacement starting
    // with "]" could complete a "[/q" before it, and one ending in "[/" could be completed by "q]"
    // after it.
    for (std::size_t n = 1; n < marker.size(); ++n) {
        if (replacement.starts_with(marker.substr(marker.size() - n)))
            return false;
        if (replacement.ends_with(marker.substr(0, n)))
            return false;
    }
    return true;
}

} // namespace relquill
