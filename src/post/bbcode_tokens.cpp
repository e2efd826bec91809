/*
 * Cuts text into tokens from front to back and gives each the line and column where it starts.
 * next() decides what stands at the current position, readTag() parses a possible tag without
 * changing any state, and take() fills in the token and moves the position on. A tag met while
 * looking for the end of plain text is kept and handed out by the following call.
 */
#include "post/bbcode_tokens.h"

namespace relquill {

namespace {

constexpr std::string_view kCodeName = "code";
constexpr std::string_view kCodeEnd = "[/code]";

bool endsTag(char c) {
    return c == '[' || c == ']' || c == '\r' || c == '\n';
}

} // namespace

// Offsets must not decrease: one behind the current position changes nothing.
void TextPositionCounter::advanceTo(std::size_t offset) {
    if (offset > m_text.size())
        offset = m_text.size();
    for (; m_offset < offset; ++m_offset) {
        const auto byte = static_cast<unsigned char>(m_text[m_offset]);
        // In CR LF the CR matches neither branch and the LF ends the line, so the pair counts
        // once.
        if (byte == '\n' ||
            (byte == '\r' && (m_offset + 1 == m_text.size() || m_text[m_offset + 1] != '\n'))) {
            ++m_line;
            m_column = 1;
        } else if (byte != '\r' && (byte & 0xC0) != 0x80) {
            ++m_column; // a continuation byte belongs to the code point before it
        }
    }
}

BbcodeTokenizer::BbcodeTokenizer(std::string_view text, bool insideCode, bool codeBlocks)
    : m_text(text)
    , m_insideCode(insideCode && codeBlocks)
    , m_codeBlocks(codeBlocks)
    , m_counter(text) {}

bool BbcodeTokenizer::readTag(std::size_t start, Tag& tag, std::size_t& resume) const {
    std::size_t i = start + 1;
    const bool closing = i < m_text.size() && m_text[i] == '/';
    if (closing)
        ++i;
    const std::size_t nameStart = i;
    while (i < m_text.size() && !endsTag(m_text[i]) && m_text[i] != '=')
        ++i;
    const std::string_view name = m_text.substr(nameStart, i - nameStart);
    tag = Tag{};
    // A closing tag takes no argument: "[/b=1]" stops at "=", which is not "]", and so stays text.
    if (i < m_text.size() && m_text[i] == '=' && !closing) {
        const std::size_t argumentStart = ++i;
        while (i < m_text.size() && !endsTag(m_text[i]))
            ++i;
        tag.argument = m_text.substr(argumentStart, i - argumentStart);
        tag.hasArgument = true;
    }
    // The search resumes at the character that stopped the scan, not after it: in "[a[b]" that is
    // the second "[", so "[b]" is still found.
    resume = i;
    if (i >= m_text.size() || m_text[i] != ']' || name.empty())
        return false;
    tag.end = i + 1;
    tag.name = name;
    if (closing)
        tag.kind = BbcodeTokenKind::Close;
    else if (name == "*" && !tag.hasArgument)
        tag.kind = BbcodeTokenKind::ListItem;
    return true;
}

void BbcodeTokenizer::take(BbcodeToken& token, BbcodeTokenKind kind, std::size_t end) {
    // The counter must reach the token's start before m_position moves to its end.
    m_counter.advanceTo(m_position);
    token = BbcodeToken{};
    token.kind = kind;
    token.offset = m_position;
    token.length = end - m_position;
    token.line = m_counter.line();
    token.column = m_counter.column();
    m_position = end;
}

bool BbcodeTokenizer::next(BbcodeToken& token) {
    if (m_position >= m_text.size())
        return false;
    if (m_insideCode) {
        const std::size_t end = m_text.find(kCodeEnd, m_position);
        // The flag stays set here, so insideCode() tells the caller that the block is still open
        // at the end of the text.
        if (end == std::string_view::npos) {
            take(token, BbcodeTokenKind::Code, m_text.size());
            return true;
        }
        // Cleared first, so that "[/code]" is next read as a closing tag. An empty block yields no
        // Code token and falls through to that tag at once.
        m_insideCode = false;
        if (end > m_position) {
            take(token, BbcodeTokenKind::Code, end);
            return true;
        }
    }

    Tag tag;
    std::size_t resume = m_position;
    bool found = false;
    if (m_hasPending && m_pendingStart == m_position) {
        tag = m_pending;
        found = true;
    } else if (m_text[m_position] == '[') {
        found = readTag(m_position, tag, resume);
    }
    m_hasPending = false;
    if (found) {
        take(token, tag.kind, tag.end);
        token.name = tag.name;
        token.argument = tag.argument;
        token.hasArgument = tag.hasArgument;
        if (m_codeBlocks && tag.kind == BbcodeTokenKind::Open && tag.name == kCodeName && !tag.hasArgument)
            m_insideCode = true;
        return true;
    }

    // Text up to the next tag. Each failed tag tells where to look on, past everything it read.
    std::size_t i = resume;
    // Each round moves forward, since resume is at least one past the "[" that failed. For "ab[b]"
    // this call returns "ab" and the next takes "[b]" from m_pending.
    while (true) {
        i = m_text.find('[', i);
        if (i == std::string_view::npos) {
            take(token, BbcodeTokenKind::Text, m_text.size());
            return true;
        }
        if (readTag(i, tag, resume)) {
            m_pending = tag;
            m_pendingStart = i;
            m_hasPending = true;
            take(token, BbcodeTokenKind::Text, i);
            return true;
        }
        i = resume;
    }
}

// The tokens hold views, so the text must outlive the returned vector.
std::vector<BbcodeToken> tokenizeBbcode(std::string_view text) {
    std::vector<BbcodeToken> tokens;
    BbcodeTokenizer tokenizer(text);
    BbcodeToken token;
    while (tokenizer.next(token))
        tokens.push_back(token);
    return tokens;
}

} // namespace relquill
