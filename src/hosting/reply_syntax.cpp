/*
 * Expands an uploader's reply texts over one upload's reply. splitText cuts a text into literal
 * runs and syntaxes, and ReplyReading::ask turns the JSON, XML and regex syntaxes into numbered
 * questions. ReplyReading::answer then puts the questions to the readers in a single call, and
 * expand joins literals, answers and parts of the reply within a byte limit. The order matters:
 * all texts are asked before answer, and expand comes after it, because the question numbers index
 * the answers. readReplyTexts finally passes addresses through safeImageAddress and the message
 * through plainLine.
 */
#include "hosting/reply_syntax.h"

#include "core/case_fold.h"
#include "core/text.h"

#include <algorithm>
#include <map>
#include <utility>

namespace relquill {

namespace {

// A reply text split into literal runs and syntaxes.
struct Piece {
    bool syntax = false;
    std::string text;     // a literal run; a syntax's name
    std::string argument; // a syntax's argument, \{ and \} taken as braces
    bool older = false;   // the $…$ form
};

// `open` must point at a "{", which brings the depth to 1. Inner pairs are balanced, so in
// "{regex:a{2}|1}" the depth runs 1, 2, 1, 0 and the last brace is returned. A backslash hides the
// character after it, and npos means the brace is never closed.
std::size_t closingBrace(std::string_view text, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '{')
            ++depth;
        else if (text[i] == '}' && --depth == 0)
            return i;
    }
    return std::string_view::npos;
}

// The names with an argument need their colon and the others must match in full, so ordinary text
// between two dollar signs is not taken for a syntax.
bool isOlderSyntax(std::string_view inside) {
    for (std::string_view name : {"json:", "xml:", "regex:"}) {
        if (inside.starts_with(name))
            return true;
    }
    return inside == "response" || inside == "filename" || inside == "responseurl";
}

// The argument of a syntax with escaped braces taken as braces ("a\|b" is left to the regex reader).
std::string unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Other escapes keep their backslash, since a regex argument such as "\d+" still needs it.
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '{' || text[i + 1] == '}'))
            ++i;
        out += text[i];
    }
    return out;
}

std::vector<Piece> splitText(std::string_view text) {
    std::vector<Piece> pieces;
    // Neighbouring literal characters gather in one piece, and a new piece starts only after a
    // syntax. The reference is good only until the next piece is added.
    const auto literal = [&]() -> std::string& {
        if (pieces.empty() || pieces.back().syntax)
            pieces.emplace_back();
        return pieces.back().text;
    };
    const auto syntax = [&](std::string_view inside, bool older) {
        const std::size_t colon = inside.find(':');
        Piece piece;
        piece.syntax = true;
        // Only the first colon separates, so "regex:a:b" has the name "regex" and the argument
        // "a:b". Without a colon, substr takes the whole text as the name.
        piece.text = inside.substr(0, colon);
        if (colon != std::string_view::npos)
            piece.argument = unescaped(inside.substr(colon + 1));
        piece.older = older;
        pieces.push_back(std::move(piece));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Outside a syntax the backslash is dropped and the next character is literal, so "\{"
        // gives "{". A backslash at the very end stays as it is.
        if (c == '\\' && i + 1 < text.size()) {
            literal() += text[++i];
        } else if (c == '{') {
            const std::size_t close = closingBrace(text, i);
            // An unclosed brace makes the whole rest literal, including a later $response$.
            if (close == std::string_view::npos) {
                literal() += text.substr(i);
                break;
            }
            syntax(text.substr(i + 1, close - i - 1), false);
            i = close;
        } else if (c == '$') {
            const std::size_t close = text.find('$', i + 1);
            const std::string_view inside =
                close == std::string_view::npos ? std::string_view() : text.substr(i + 1, close - i - 1);
            // Only this one "$" becomes literal, and the search resumes right after it. In "$5 or
            // $response$" the first pair encloses "5 or ", which is no syntax, so the second "$"
            // is still free to open $response$.
            if (!isOlderSyntax(inside)) {
                literal() += c;
                continue;
            }
            syntax(inside, true);
            i = close;
        } else {
            literal() += c;
        }
    }
    return pieces;
}

bool stopped(const std::atomic<bool>* stop) {
    return stop && stop->load(std::memory_order_relaxed);
}

// Appends `piece` to `out` (within `longest` bytes) when the whole fits; else as much as fits, cut at
// the start of a character, and false.
bool appendWithin(std::string& out, std::string_view piece, std::size_t longest) {
    if (out.size() + piece.size() <= longest) {
        out += piece;
        return true;
    }
    // The comparison keeps the unsigned subtraction from wrapping when `out` is already past the
    // limit.
    std::size_t fits = longest > out.size() ? longest - out.size() : 0;
    // piece[fits] is the first byte left out; if it continues a character, the cut moves back to
    // that character's start. With room for 2 bytes of "aé", which takes 3, the byte at 2 is a
    // continuation, so only "a" is added.
    while (fits > 0 && (static_cast<unsigned char>(piece[fits]) & 0xC0) == 0x80)
        --fits;
    out += piece.substr(0, fits);
    return false;
}

// One reply, read once for all the texts asked over it.
class ReplyReading {
public:
    // A text's pieces, each syntax tied to its question.
    struct Asked {
        std::vector<Piece> pieces;
        std::vector<int> questions; // per piece: the XML or regex question, -1 for none
    };

    ReplyReading(const UploadReply& reply, const CustomUploader& uploader)
        : m_reply(reply)
        , m_uploader(uploader) {}

    Asked ask(std::string_view text) {
        Asked asked;
        asked.pieces = splitText(text);
        // -1 stays for literals, for syntaxes read straight from the reply and for questions that
        // cannot be asked.
        asked.questions.assign(asked.pieces.size(), -1);
        std::size_t syntaxes = 0;
        for (std::size_t i = 0; i < asked.pieces.size(); ++i) {
            Piece& piece = asked.pieces[i];
            if (!piece.syntax)
                continue;
            if (++syntaxes > kMostReplySyntaxes) { // beyond the bound a syntax gives nothing
                // Without a name the piece matches no case in value or direct, so it expands to
                // nothing. The count starts anew for each text.
                piece.text.clear();
                continue;
            }
            // The two regex forms part here: the older one names an entry of the uploader's list,
            // the newer one carries the pattern itself.
            if (piece.text == "json")
                asked.questions[i] = jsonQuestion(piece.argument);
            else if (piece.text == "xml")
                asked.questions[i] = xmlQuestion(piece.argument);
            else if (piece.text == "regex")
                asked.questions[i] =
                    piece.older ? listedRegexQuestion(piece.argument) : regexQuestion(piece.argument);
        }
        return asked;
    }

    // Has `readers` answer every question; false when stopped.
    bool answer(const ReplyReaders& readers, const std::atomic<bool>* stop) {
        if (stopped(stop))
            return false;
        // A text made only of literals and direct syntaxes such as {response} needs no reader. The
        // limit passed is the one for messages, and expand applies the shorter one for addresses.
        if (!m_questions.jsonPaths.empty() || !m_questions.xmlPaths.empty() || !m_questions.regexes.empty())
            m_answers = readers.answer(m_reply.body, m_questions, kLongestReplyMessage, stop);
        // expand indexes these vectors by question number without checking, so their sizes are
        // matched to the questions whatever the reader returned.
        m_answers.json.resize(m_questions.jsonPaths.size());
        m_answers.xml.resize(m_questions.xmlPaths.size());
        m_answers.regexes.resize(m_questions.regexes.size());
        // Asked again because a reader stopped midway returns incomplete answers, which must not
        // pass for complete ones.
        return !stopped(stop);
    }

    // The text over the reply; false when it is longer than `longest` (`out` then cut there).
    bool expand(const Asked& asked, std::size_t longest, std::string& out) const {
        // Clearing first lets a caller reuse one string for several texts.
        out.clear();
        for (std::size_t i = 0; i < asked.pieces.size(); ++i) {
            const Piece& piece = asked.pieces[i];
            if (!piece.syntax) {
                if (!appendWithin(out, piece.text, longest))
                    return false;
                continue;
            }
            // `computed` has to be a named variable, because appendWithin gets a view into it.
            const std::optional<std::string> computed = value(piece, asked.questions[i]);
            if (!appendWithin(out, computed ? std::string_view(*computed) : direct(piece), longest))
                return false;
        }
        return true;
    }

private:
    // The value of a syntax that is a part of the reply as it stands.
    std::string_view direct(const Piece& piece) const {
        if (piece.text == "response")
            return m_reply.body;
        if (piece.text == "responseurl")
            return m_reply.finalUrl;
        if (piece.text == "filename")
            return m_reply.fileName;
        // Header names are compared without regard to case, and the first match wins.
        if (piece.text == "header") {
            for (const auto& [header, value] : m_reply.headers) {
                if (equalsNoCase(header, piece.argument))
                    return value;
            }
        }
        return {};
    }

    // The value of a syntax that was asked of a reader or of the JSON; nothing for the others.
    std::optional<std::string> value(const Piece& piece, int question) const {
        // An unanswered or unreadable question becomes an empty text, not nullopt, which is kept
        // for syntaxes that expand must look up with direct.
        if (piece.text == "json")
            return question >= 0 ? m_answers.json[static_cast<std::size_t>(question)].value_or("")
                                 : std::string();
        if (piece.text == "xml" && question >= 0)
            return m_answers.xml[static_cast<std::size_t>(question)].value_or("");
        if (piece.text == "regex")
            return question >= 0 ? m_answers.regexes[static_cast<std::size_t>(question)].value_or("")
                                 : std::string();
        return std::nullopt;
    }

    // None for a path that cannot be read: it leads nowhere.
    int jsonQuestion(const std::string& path) {
        // The path is stored with the number the next question would get. If it was asked before,
        // emplace keeps the old number, so a path used in both URL and ThumbnailURL is read once.
        const auto [at, added] = m_jsonAsked.emplace(path, static_cast<int>(m_questions.jsonPaths.size()));
        if (added) {
            std::optional<std::vector<JsonStep>> steps = jsonPathSteps(path);
            if (!steps) {
                // The failure is remembered, so the same path is not parsed again. No question is
                // added, and numbering stays without gaps: after "data.link" as 0 and an
                // unreadable path as -1, the next new path gets 1.
                at->second = -1;
                return -1;
            }
            m_questions.jsonPaths.push_back(std::move(*steps));
        }
        return at->second;
    }

    int xmlQuestion(const std::string& path) {
        const auto [at, added] = m_xmlAsked.emplace(path, static_cast<int>(m_questions.xmlPaths.size()));
        if (added)
            m_questions.xmlPaths.push_back(path);
        return at->second;
    }

    int regexQuestion(const std::string& pattern, const std::string& group) {
        // Pattern and group together form the key: two groups of one pattern are two questions.
        const auto [at, added] =
            m_regexAsked.emplace(std::pair(pattern, group), static_cast<int>(m_questions.regexes.size()));
        if (added)
            m_questions.regexes.push_back({pattern, group});
        return at->second;
    }

    // "pattern|group": the last unescaped "|" parts them; no group: the whole match.
    int regexQuestion(const std::string& argument) {
        // In "(a|b)|1" the last bar leaves the pattern "(a|b)" and the group "1", while "a\|b" has
        // no free bar and is all pattern. An alternation meant to give the whole match needs a
        // closing bar, as in "a|b|".
        std::size_t bar = std::string::npos;
        for (std::size_t i = 0; i < argument.size(); ++i) {
            if (argument[i] == '\\')
                ++i;
            else if (argument[i] == '|')
                bar = i;
        }
        if (bar == std::string::npos)
            return regexQuestion(argument, std::string());
        return regexQuestion(argument.substr(0, bar), argument.substr(bar + 1));
    }

    // "N,G": group G (a number or a name) of the Nth pattern of RegexList.
    int listedRegexQuestion(const std::string& argument) {
        const std::string number = argument.substr(0, argument.find(','));
        // Digits only, and at most six of them, so stoul can neither throw nor overflow.
        if (number.empty() || number.size() > 6 ||
            number.find_first_not_of("0123456789") != std::string::npos)
            return -1;
        const std::size_t index = std::stoul(number);
        // The list counts from 1, so "0" gives no question.
        if (index < 1 || index > m_uploader.regexList.size())
            return -1;
        // "2,1" gives the group "1"; "2" and "2," both give the empty group, the whole match.
        const std::string group =
            number.size() < argument.size() ? argument.substr(number.size() + 1) : std::string();
        // The listed pattern goes in as it stands, so a "|" inside it is not taken for a group
        // separator.
        return regexQuestion(m_uploader.regexList[index - 1], group);
    }

    // Held by reference: the reply and the uploader must outlive this object.
    const UploadReply& m_reply;
    const CustomUploader& m_uploader;
    ReplyQuestions m_questions;
    // The maps lead from a syntax's argument to its place in m_questions and must grow together
    // with it.
    std::map<std::string, int> m_jsonAsked;
    std::map<std::string, int> m_xmlAsked;
    std::map<std::pair<std::string, std::string>, int> m_regexAsked;
    ReplyAnswers m_answers;
};

} // namespace

std::size_t replySyntaxCount(std::string_view text) {
    std::size_t count = 0;
    // Uses the same splitting as ask, but also counts unknown names and syntaxes beyond
    // kMostReplySyntaxes.
    for (const Piece& piece : splitText(text))
        count += piece.syntax;
    return count;
}

ReplyTexts readReplyTexts(const CustomUploader& uploader, const UploadReply& reply,
                          const ReplyReaders& readers, const std::atomic<bool>* stop) {
    ReplyTexts texts;
    ReplyReading reading(reply, uploader);
    const ReplyReading::Asked url = reading.ask(uploader.url);
    const ReplyReading::Asked thumbnail = reading.ask(uploader.thumbnailUrl);
    const ReplyReading::Asked message = reading.ask(uploader.errorMessage);
    // When stopped, the three texts stay empty; no partly read address is returned.
    if (!reading.answer(readers, stop)) {
        texts.stopped = true;
        return texts;
    }
    std::string text;
    // An address over the limit is dropped, since a shortened one would lead somewhere else.
    if (reading.expand(url, kLongestReplyAddress, text))
        texts.url = safeImageAddress(text);
    if (!uploader.thumbnailUrl.empty() && reading.expand(thumbnail, kLongestReplyAddress, text))
        texts.thumbnail = safeImageAddress(text);
    if (!uploader.errorMessage.empty()) {
        // The result is ignored on purpose of use: a message cut at the limit can still be shown.
        reading.expand(message, kLongestReplyMessage, text);
        texts.message = plainLine(text);
    }
    return texts;
}

std::string expandReplyText(std::string_view text, const UploadReply& reply, const CustomUploader& uploader,
                            const ReplyReaders& readers, std::size_t longest) {
    ReplyReading reading(reply, uploader);
    const ReplyReading::Asked asked = reading.ask(text);
    std::string out;
    // With no stop flag, answer cannot return false here.
    if (reading.answer(readers, nullptr))
        reading.expand(asked, longest, out);
    return out;
}

std::string safeImageAddress(std::string_view text) {
    text = trimCharacters(text, " \t\r\n");
    std::size_t host = 0;
    for (std::string_view scheme : {"http://", "https://"}) {
        if (text.size() > scheme.size() && equalsNoCase(text.substr(0, scheme.size()), scheme))
            host = scheme.size();
    }
    if (host == 0 || text[host] == '/' || text.size() > 2048)
        return {};
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // "[" is 0x5B and becomes "%5B". "%" is not in the set, so an existing "%20" is not
        // encoded twice, and bytes from 0x80 up pass unchanged.
        if (byte < 0x20 || byte == 0x7F ||
            std::string_view(" \"<>[]\\^`{|}").find(c) != std::string_view::npos) {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

std::string plainLine(std::string_view text, std::size_t most) {
    std::string out;
    std::size_t characters = 0;
    bool space = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F || byte == ' ') {
            // The space is only noted here and written before the next character, so runs shrink
            // to one and spaces at either end vanish.
            space = !out.empty();
            continue;
        }
        // Only a character's first byte is counted; its continuation bytes are copied without
        // touching the limit, so a character is never split.
        if ((byte & 0xC0) != 0x80) { // a new character
            if (characters == most) {
                out += "…";
                return out;
            }
            if (space)
                out += ' ', ++characters;
            space = false;
            // Checked again because the space just written may have taken the last place: with
            // `most` 3, "ab cd" gives "ab …". The "…" comes on top of `most`, and a text of
            // exactly `most` characters gets none.
            if (characters == most) {
                out += "…";
                return out;
            }
            ++characters;
        }
        out += text[i];
    }
    return out;
}

} // namespace relquill
