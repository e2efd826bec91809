/*
 * Replaces literal text, and blocks between two markers, while holding the result to a size limit
 * and the effort to a budget. replaceBlocks finds the blocks in the unchanged text and builds one
 * replacement for each distinct inner text. It then splices them in where they lie if the rule and
 * the text allow it; otherwise it searches the whole result again for each block and charges the
 * budget. Block positions and inner texts refer to the caller's text, which must stay unchanged
 * meanwhile.
 */
#include "core/block_replace.h"

#include "core/needle_finder.h"
#include "core/text.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace relquill {

namespace {

// Offsets into the text, the ends exclusive. For "a[x]b" with the markers "[" and "]" they are 1,
// 2, 3 and 4.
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
    std::size_t k = 0;
    NeedleFinder starts(start);
    for (std::size_t q = starts.find(text); q != std::string_view::npos && q < stop;
         q = starts.find(text, q + 1)) {
        while (k < spans.size() && spans[k].end <= q)
            ++k;
        // In "[a[b]" the only block begins at 0, so the start found at 2 lies inside it and the
        // answer is no.
        if (k == spans.size() || q != spans[k].begin)
            return false;
    }
    return true;
}

std::string_view innerOf(std::string_view text, const Span& span) {
    return text.substr(span.innerBegin, span.innerEnd - span.innerBegin);
}

using Replacements = std::unordered_map<std::string_view, std::string>;

// Every block replaced where it lies, unless the text would grow past the limit: then none is.
std::string replacedInOnePass(std::string_view text, const std::vector<Span>& spans,
                              const Replacements& replacements, std::size_t limit) {
    std::size_t size = text.size();
    for (const Span& span : spans) {
        // The block's length is taken off first, so the unsigned size cannot wrap. The test
        // follows each block, so growth that a later, shrinking block would undo still counts.
        size = size - (span.end - span.begin) + replacements.at(innerOf(text, span)).size();
        if (size > limit && size > text.size())
            return std::string(text);
    }
    std::string result;
    result.reserve(size);
    std::size_t pos = 0;
    for (const Span& span : spans) {
        result.append(text, pos, span.begin - pos);
        result += replacements.at(innerOf(text, span));
        pos = span.end;
    }
    result.append(text, pos);
    return result;
}

} // namespace

bool replaceAllWithin(std::string& text, std::string_view from, std::string_view to, std::size_t limit,
                      std::size_t* replaced) {
    if (replaced)
        *replaced = 0;
    if (from.empty())
        return true;
    NeedleFinder finder(from);
    std::size_t hit = finder.find(text);
    if (hit == std::string::npos)
        return true; // the usual case for most rows: no copy at all
    std::string result;
    result.reserve(text.size() >= limit ? text.size() : text.size() + (to.size() > from.size() ? 256 : 0));
    std::size_t pos = 0;
    std::size_t count = 0;
    // The search goes on in the original text after the hit, so inserted text is not searched
    // again: "aaa" with "aa" replaced by "b" becomes "ba".
    for (; hit != std::string::npos; hit = finder.find(text, pos), ++count) {
        result.append(text, pos, hit - pos);
        result.append(to);
        pos = hit + from.size();
        // Going past the limit is refused only if the text also grew: with a limit of 10, a text
        // of 12 may become 11 but not 13. A refusal leaves the caller's text untouched.
        if (result.size() > limit && result.size() > text.size())
            return false;
    }
    result.append(text, pos);
    if (result.size() > limit && result.size() > text.size())
        return false;
    text = std::move(result);
    if (replaced)
        *replaced = count;
    return true;
}

std::size_t literalWorkBudget(std::size_t textSize) {
    constexpr std::size_t kPasses = 64;
    constexpr std::size_t kFloor = std::size_t{1} << 20;
    // A text of 1000 bytes gets 64000 + 1048576 = 1112576.
    return kPasses * textSize + kFloor;
}

std::string replaceBlocks(std::string_view text, std::string_view start, std::string_view end,
                          const BlockRule& rule, std::size_t& budget, std::size_t limit, std::size_t* blocks,
                          bool* outOfBudget) {
    if (blocks)
        *blocks = 0;
    if (start.empty() || end.empty())
        return std::string(text);

    std::vector<Span> spans;
    std::size_t stop = text.size();
    NeedleFinder starts(start);
    NeedleFinder ends(end);
    for (std::size_t pos = 0;;) {
        const std::size_t open = starts.find(text, pos);
        if (open == std::string_view::npos)
            break;
        const std::size_t inner = open + start.size();
        const std::size_t close = ends.find(text, inner);
        // No later start can be closed either, so the scan ends here, and starts from this one on
        // do not count against the single pass.
        if (close == std::string_view::npos) {
            stop = open;
            break;
        }
        spans.push_back({open, inner, close, close + end.size()});
        pos = close + end.size();
    }
    if (blocks)
        *blocks = spans.size();
    if (spans.empty())
        return std::string(text);

    // Equal inner texts give equal replacements: each is built once. Every inner text appears at
    // least once, so when the replacements together would not fit, the row cannot either.
    Replacements replacements;
    const std::size_t room = std::max(limit, text.size());
    std::size_t total = 0;
    for (const Span& span : spans) {
        const std::string_view inner = innerOf(text, span);
        if (!replacements.try_emplace(inner).second || !rule.replacementSize)
            continue;
        const std::size_t size = rule.replacementSize(inner);
        // total never exceeds room, so this subtraction cannot wrap.
        if (size > room - total)
            return std::string(text);
        total += size;
    }
    bool onePass = rule.occurrenceIsBlock && rule.keepsStructure;
    for (auto& [inner, replacement] : replacements) {
        replacement = rule.replacement(inner);
        if (onePass && !rule.keepsStructure(replacement))
            onePass = false;
    }
    if (onePass && startsOnlyAtBlocks(text, start, spans, stop))
        return replacedInOnePass(text, spans, replacements, limit);

    std::string result(text);
    for (const Span& span : spans) {
        const std::string_view inner = innerOf(text, span);
        const std::string& replacement = replacements.at(inner);
        if (rule.occurrenceSize && rule.occurrenceSize(inner) > result.size())
            continue; // it cannot occur
        const std::string occurrence = rule.occurrence(inner);
        // Charged whether or not the occurrence is found, and taken from the caller's own
        // variable, so calls that share it draw on one sum. When it runs out, the replacements
        // already made stay.
        const std::size_t work = result.size() + occurrence.size() + replacement.size();
        if (budget < work) {
            if (outOfBudget)
                *outOfBudget = true;
            break;
        }
        budget -= work;
        // A refused replacement leaves the result as it was, and the loop goes on with the next
        // block.
        replaceAllWithin(result, occurrence, replacement, limit);
    }
    return result;
}

bool cannotFormMarker(std::string_view replacement, std::string_view marker) {
    if (replacement.empty())
        return false; // an emptied block joins its two neighbours, which may then spell the marker
    if (marker.empty())
        return true;
    // A replacement that is a piece of the marker may be completed from both sides, as "/" between
    // "[" and "b]" gives "[/b]".
    if (replacement.find(marker) != std::string_view::npos ||
        marker.find(replacement) != std::string_view::npos)
        return false;
    // Looks for a part of the marker at either edge, where a neighbour could supply the rest. For
    // the marker "[x]" a replacement starting with "]" is refused, because "[x" may stand before
    // it.
    for (std::size_t n = 1; n < marker.size(); ++n) {
        if (replacement.starts_with(marker.substr(marker.size() - n)))
            return false;
        if (replacement.ends_with(marker.substr(0, n)))
            return false;
    }
    return true;
}

} // namespace relquill
