#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace relquill {

class BbcodeKnownTags;

enum class BbcodeProblemKind {
    Unclosed,   // an opening tag never closed
    Unopened,   // a closing tag with nothing open to close
    Crossed,    // [b][i]x[/b][/i]: a tag closed while one opened after it is still open
    UnknownTag, // looks like BBCode, but the forum does not know it
    WrongForm,  // a known tag in a form the forum lacks: [b=1], [color] without a value, [/*]
    BadAddress, // a link or picture whose address is empty, not http(s)/ftp, or not one address
};

struct BbcodeProblem {
    BbcodeProblemKind kind = BbcodeProblemKind::Unclosed;
    std::size_t offset = 0; // bytes: the span to mark (a tag, an argument, an address)
    std::size_t length = 0;
    std::size_t line = 1; // where the span starts: 1-based, columns in code points
    std::size_t column = 1;
    std::string message; // short, in Russian, for the member
};

// At most this many problems are reported, the first ones in the text.
inline constexpr std::size_t kMaxBbcodeProblems = 10000;

// Comparisons of words with known names that one check may spend on "did you mean" suggestions. A
// post with more unknown words than that (and a table of many tags) gets its later unknown tags
// reported without a suggestion; a bare [word] whose only sign of being BBCode is a near known name is
// then taken for text.
inline constexpr std::size_t kBbcodeSuggestionBudget = 100000;

// Checks a post (UTF-8, lines ending at CR LF, CR or LF; any bytes are accepted) against the tags the
// forum knows. Problems come in text order. Time and memory are linear in the text.
//
// Posts are full of bracketed words that are no BBCode ([2008], [PC], [DVD5], [x264], [Rus]). A tag
// the forum does not know is reported only when it looks like BBCode: its name is a word (an ASCII
// letter, then letters and digits, at most 16) and
//   - it is a closing tag, [/word]; or
//   - it has an argument, [word=...], and the word is in lower case or is a known name in other case;
//   - it is a bare [word] and the post also has [/word]; or the word is of three lower-case letters or
//     more and one edit away from a known name (two for six letters or more), as [spoilr] or [lsit].
// Inside a code block nothing is checked; a [code] never closed runs to the end of the text.
std::vector<BbcodeProblem> checkBbcode(std::string_view post, const BbcodeKnownTags& tags);

} // namespace relquill
