#include "hosting/reply_syntax.h"

#include "core/case_fold.h"
#include "hosting/json_value.h"

namespace relquill {

namespace {

class ReplyExpander {
public:
    ReplyExpander(const UploadReply& reply, const CustomUploader& uploader, const ReplyReaders& readers)
        : m_reply(reply)
        , m_uploader(uploader)
        , m_readers(readers) {}

    std::string expand(std::string_view text) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '\\' && i + 1 < text.size()) {
                out += text[++i];
            } else if (c == '{') {
                const std::size_t close = closingBrace(text, i);
                if (close == std::string_view::npos) {
                    out += text.substr(i);
                    break;
                }
                out += call(text.substr(i + 1, close - i - 1), false);
                i = close;
            } else if (c == '$') {
                const std::size_t close = text.find('$', i + 1);
                const std::string_view inside =
                    close == std::string_view::npos ? std::string_view() : text.substr(i + 1, close - i - 1);
                if (!isOlderSyntax(inside)) {
                    out += c;
                    continue;
                }
                out += call(inside, true);
                i = close;
            } else {
                out += c;
            }
        }
        return out;
    }

private:
    static std::size_t closingBrace(std::string_view text, std::size_t open) {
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

    static bool isOlderSyntax(std::string_view inside) {
        for (std::string_view name : {"json:", "xml:", "regex:"}) {
            if (inside.starts_with(name))
                return true;
        }
        return inside == "response" || inside == "filename" || inside == "responseurl";
    }

    // The argument of a syntax with escapes removed ("a\|b" → "a|b" is left to the regex reader).
    static std::string unescaped(std::string_view text) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '{' || text[i + 1] == '}'))
                ++i;
            out += text[i];
        }
        return out;
    }

    const JsonValue* json() {
        if (!m_jsonTried) {
            m_jsonTried = true;
            m_json = parseJson(m_reply.body).value;
        }
        return m_json ? &*m_json : nullptr;
    }

    // One syntax: `older` for the $…$ form, whose regex names a pattern of RegexList.
    std::string call(std::string_view syntax, bool older) {
        const std::size_t colon = syntax.find(':');
        const std::string_view name = syntax.substr(0, colon);
        const std::string argument =
            colon == std::string_view::npos ? std::string() : unescaped(syntax.substr(colon + 1));
        if (name == "response")
            return m_reply.body;
        if (name == "responseurl")
            return m_reply.finalUrl;
        if (name == "filename")
            return m_reply.fileName;
        if (name == "header") {
            for (const auto& [header, value] : m_reply.headers) {
                if (equalsNoCase(header, argument))
                    return value;
            }
            return {};
        }
        if (name == "json") {
            const JsonValue* root = json();
            const JsonValue* found = root ? jsonAt(*root, argument) : nullptr;
            return found ? found->text() : std::string();
        }
        if (name == "xml")
            return m_readers.xml(m_reply.body, argument).value_or("");
        if (name == "regex")
            return older ? listedRegex(argument) : regex(argument);
        return {};
    }

    // "N,G": group G (a number or a name) of the Nth pattern of RegexList.
    std::string listedRegex(const std::string& argument) {
        const std::string number = argument.substr(0, argument.find(','));
        if (number.empty() || number.size() > 6 ||
            number.find_first_not_of("0123456789") != std::string::npos)
            return {};
        const std::size_t index = std::stoul(number);
        if (index < 1 || index > m_uploader.regexList.size())
            return {};
        const std::string group =
            number.size() < argument.size() ? argument.substr(number.size() + 1) : std::string();
        return m_readers.regex(m_reply.body, m_uploader.regexList[index - 1], group).value_or("");
    }

    // "pattern|group": the last unescaped "|" parts them; no group: the whole match.
    std::string regex(const std::string& argument) {
        std::size_t bar = std::string::npos;
        for (std::size_t i = 0; i < argument.size(); ++i) {
            if (argument[i] == '\\')
                ++i;
            else if (argument[i] == '|')
                bar = i;
        }
        const std::string pattern = bar == std::string::npos ? argument : argument.substr(0, bar);
        const std::string group = bar == std::string::npos ? std::string() : argument.substr(bar + 1);
        return m_readers.regex(m_reply.body, pattern, group).value_or("");
    }

    const UploadReply& m_reply;
    const CustomUploader& m_uploader;
    const ReplyReaders& m_readers;
    bool m_jsonTried = false;
    std::optional<JsonValue> m_json;
};

} // namespace

std::string expandReplyText(std::string_view text, const UploadReply& reply, const CustomUploader& uploader,
                            const ReplyReaders& readers) {
    return ReplyExpander(reply, uploader, readers).expand(text);
}

std::string safeImageAddress(std::string_view text) {
    while (!text.empty() &&
           (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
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
            space = !out.empty();
            continue;
        }
        if ((byte & 0xC0) != 0x80) { // a new character
            if (characters == most) {
                out += "…";
                return out;
            }
            if (space)
                out += ' ', ++characters;
            space = false;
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
