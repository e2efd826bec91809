#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace relquill {

enum class BbcodeTokenKind {
    Text,     // anything that is not a tag, line breaks included
    Open,     // [name] or [name=argument]
    Close,    // [/name]
    ListItem, // [*]
    Code,     // the untouched inside of a [code]...[/code] block
};

// One piece of a post. Views point into the tokenized text.
struct BbcodeToken {
    BbcodeTokenKind kind = BbcodeTokenKind::Text;
    std::size_t offset = 0; // bytes from the start of the text
    std::size_t length = 0; // bytes
    std::size_t line = 1;   // 1-based; CR LF, a lone CR and a lone LF each end a line
    std::size_t column = 1; // 1-based, in code points
    std::string_view name;  // tags only: between "[" or "[/" and "=" or "]"
    std::string_view argument;
    bool hasArgument = false; // "[name=]" has an empty argument
};

// Counts lines and code-point columns while moving forward through a text; every byte is looked at
// once however many positions are asked for, as long as they are asked for in increasing order.
class TextPositionCounter {
public:
    explicit TextPositionCounter(std::string_view text)
        : m_text(text) {}
    void advanceTo(std::size_t offset);
    std::size_t line() const { return m_line; }
    std::size_t column() const { return m_column; }

private:
    std::string_view m_text;
    std::size_t m_offset = 0;
    std::size_t m_line = 1;
    std::size_t m_column = 1;
};

// Cuts a post into tokens, one at a time, in one pass: every byte is looked at a bounded number of
// times. A tag is "[", an optional "/", a non-empty name, an optional "=" and argument, and "]", all on
// one line and with no other bracket inside; anything else is text. "[code]" (lower case, exact, as the
// preview has it) starts a block whose inside runs to the next "[/code]" as one Code token, or to the
// end of the text when none follows.
class BbcodeTokenizer {
public:
    // `insideCode`: the text starts within a code block (a line of a longer post). `codeBlocks` off
    // reads "[code]" as an ordinary tag (for the tag table's own sources).
    explicit BbcodeTokenizer(std::string_view text, bool insideCode = false, bool codeBlocks = true);

    // The next token; false at the end of the text.
    bool next(BbcodeToken& token);
    // Whether the text read so far ends within a code block.
    bool insideCode() const { return m_insideCode; }

private:
    struct Tag {
        std::size_t end = 0; // one past "]"
        BbcodeTokenKind kind = BbcodeTokenKind::Open;
        std::string_view name;
        std::string_view argument;
        bool hasArgument = false;
    };
    // The tag starting at `start` (a "["); on failure `resume` is where the search for "[" goes on.
    bool readTag(std::size_t start, Tag& tag, std::size_t& resume) const;
    void take(BbcodeToken& token, BbcodeTokenKind kind, std::size_t end);

    std::string_view m_text;
    std::size_t m_position = 0;
    bool m_insideCode = false;
    bool m_codeBlocks = true;
    TextPositionCounter m_counter;
    // A tag already read while looking for the end of a text token.
    bool m_hasPending = false;
    std::size_t m_pendingStart = 0;
    Tag m_pending;
};

// Every token of a text, for callers that want them all at once.
std::vector<BbcodeToken> tokenizeBbcode(std::string_view text);

} // namespace relquill
