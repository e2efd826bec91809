/*
 * Parses JSON into a tree of JsonValue, writes values back as compact JSON and finds values by
 * path. parseJson() hands the text to a JsonReader, whose methods call each other downwards and
 * share one position and one error; a false result travels up unchanged to read(), which turns it
 * into a message with a line number. Numbers keep the spelling they had in the text. Lookups
 * return pointers into the tree, so the tree must outlive them and stay unchanged while they are
 * used.
 */
#include "hosting/json_value.h"

#include <cstdint>

namespace relquill {

namespace {

// Serves a single read(), since position and error are not reset, and only views the text, which
// must outlive it. The methods for the kinds of value start at the value's first character and on
// success leave m_at just past its last one.
class JsonReader {
public:
    explicit JsonReader(std::string_view text)
        : m_text(text) {}

    JsonParse read() {
        JsonParse parse;
        if (m_text.size() > kLargestJson)
            return failed("longer than " + std::to_string(kLargestJson >> 20) + " MiB");
        // Skipped by moving the position, so it is not taken for the start of a value.
        if (m_text.starts_with("\xEF\xBB\xBF"))
            m_at = 3;
        JsonValue value;
        if (!readValue(value, 0))
            return failed(m_error);
        skipSpace();
        // Only space may follow the value: "1 2" is refused here.
        if (m_at != m_text.size())
            return failed("text after the value");
        parse.value = std::move(value);
        return parse;
    }

private:
    JsonParse failed(const std::string& why) const {
        JsonParse parse;
        std::size_t line = 1;
        for (std::size_t i = 0; i < m_at && i < m_text.size(); ++i)
            line += m_text[i] == '\n';
        parse.error = "line " + std::to_string(line) + ": " + why;
        return parse;
    }

    // Returns false so that callers can write "return fail(...)". The first reason stays, as the
    // innermost one is the most exact: a bad digit in the second half of a surrogate pair is still
    // reported as a bad escape, though readString() then calls fail() with "a lone surrogate".
    bool fail(std::string why) {
        if (m_error.empty())
            m_error = std::move(why);
        return false;
    }

    void skipSpace() {
        while (m_at < m_text.size() &&
               (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\n' || m_text[m_at] == '\r'))
            ++m_at;
    }

    bool literal(std::string_view word) {
        // substr() shortens at the end of the text, so a cut "tru" just does not match. In "truex"
        // the word matches, and the x is refused by whoever reads on.
        if (m_text.substr(m_at, word.size()) != word)
            return fail("unknown word");
        m_at += word.size();
        return true;
    }

    bool readValue(JsonValue& value, int depth) {
        // The root has depth 0, so a value inside 64 arrays is read and one inside 65 is refused.
        // This bounds the recursion, and with it the stack.
        if (depth > kDeepestJson)
            return fail("nested deeper than " + std::to_string(kDeepestJson));
        skipSpace();
        if (m_at >= m_text.size())
            return fail("the text ends where a value should be");
        const char c = m_text[m_at];
        if (c == '{')
            return readObject(value, depth);
        if (c == '[')
            return readArray(value, depth);
        if (c == '"') {
            std::string text;
            if (!readString(text))
                return false;
            value.value = std::move(text);
            return true;
        }
        if (c == 't' || c == 'f') {
            // Set before the word is checked; that does no harm, because read() drops the whole
            // tree on failure.
            value.value = c == 't';
            return literal(c == 't' ? "true" : "false");
        }
        if (c == 'n') {
            value.value = nullptr;
            return literal("null");
        }
        // Everything else lands here, so a stray character such as a comma is reported as "not a
        // value".
        return readNumber(value);
    }

    bool readNumber(JsonValue& value) {
        const std::size_t start = m_at;
        // Moves past a run of digits and tells whether there was at least one.
        const auto digits = [&] {
            const std::size_t from = m_at;
            while (m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9')
                ++m_at;
            return m_at > from;
        };
        if (m_at < m_text.size() && m_text[m_at] == '-')
            ++m_at;
        if (!digits())
            return fail("not a value");
        if (m_at < m_text.size() && m_text[m_at] == '.') {
            ++m_at;
            if (!digits())
                return fail("a number without digits after its point");
        }
        if (m_at < m_text.size() && (m_text[m_at] == 'e' || m_text[m_at] == 'E')) {
            ++m_at;
            if (m_at < m_text.size() && (m_text[m_at] == '+' || m_text[m_at] == '-'))
                ++m_at;
            if (!digits())
                return fail("a number without digits in its exponent");
        }
        // The spelling is kept instead of a converted value, so 12345678901234567890 loses no
        // digits and 1.50 stays 1.50.
        value.value = JsonValue::Number{std::string(m_text.substr(start, m_at - start))};
        return true;
    }

    bool hex4(std::uint32_t& unit) {
        if (m_at + 4 > m_text.size())
            return fail("a cut \\u escape");
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = m_text[m_at++];
            unit <<= 4;
            if (h >= '0' && h <= '9')
                unit |= static_cast<std::uint32_t>(h - '0');
            else if (h >= 'a' && h <= 'f')
                unit |= static_cast<std::uint32_t>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                unit |= static_cast<std::uint32_t>(h - 'A' + 10);
            else
                return fail("a bad \\u escape");
        }
        return true;
    }

    // Each branch takes the shortest form that holds the code: U+00E9 becomes C3 A9, U+20AC
    // becomes E2 82 AC and U+1F600 becomes F0 9F 98 80. Surrogates must be joined or refused
    // before the call, as nothing here checks for them.
    static void appendUtf8(std::string& text, std::uint32_t code) {
        if (code < 0x80) {
            text += static_cast<char>(code);
        } else if (code < 0x800) {
            text += static_cast<char>(0xC0 | (code >> 6));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            text += static_cast<char>(0xE0 | (code >> 12));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (code >> 18));
            text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    bool readString(std::string& text) {
        ++m_at; // the opening quote
        while (m_at < m_text.size()) {
            const char c = m_text[m_at++];
            if (c == '"')
                return true;
            // Without the cast, bytes of UTF-8 letters would be negative where char is signed and
            // be refused as control characters. Such bytes are copied as they are.
            if (static_cast<unsigned char>(c) < 0x20)
                return fail("a control character in a text");
            if (c != '\\') {
                text += c;
                continue;
            }
            if (m_at >= m_text.size())
                break;
            const char e = m_text[m_at++];
            // The two texts run in parallel: n is at index 5 of the first, and index 5 of the
            // second is the newline.
            const std::string_view simple = "\"\\/bfnrt";
            const std::string_view meant = "\"\\/\b\f\n\r\t";
            if (const std::size_t i = simple.find(e); i != std::string_view::npos) {
                text += meant[i];
                continue;
            }
            if (e != 'u')
                return fail("an unknown escape \\" + std::string(1, e));
            std::uint32_t code = 0;
            if (!hex4(code))
                return false;
            if (code >= 0xD800 && code < 0xDC00) {
                std::uint32_t low = 0;
                if (m_text.substr(m_at, 2) != "\\u" || (m_at += 2, !hex4(low)) || low < 0xDC00 ||
                    low > 0xDFFF)
                    return fail("a lone surrogate");
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            } else if ((code >= 0xDC00 && code < 0xE000) || code == 0) {
                return fail(code ? "a lone surrogate" : "\\u0000 in a text");
            }
            appendUtf8(text, code);
        }
        return fail("a text without its closing quote");
    }

    bool readArray(JsonValue& value, int depth) {
        ++m_at;
        JsonValue::Array items;
        skipSpace();
        // The empty array is handled before the loop, so that within the loop a value is required
        // after each comma. In "[1,]" readValue() meets the bracket and fails.
        if (m_at < m_text.size() && m_text[m_at] == ']') {
            ++m_at;
            value.value = std::move(items);
            return true;
        }
        for (;;) {
            JsonValue item;
            if (!readValue(item, depth + 1))
                return false;
            items.push_back(std::move(item));
            skipSpace();
            if (m_at < m_text.size() && m_text[m_at] == ',') {
                ++m_at;
                continue;
            }
            if (m_at < m_text.size() && m_text[m_at] == ']') {
                ++m_at;
                value.value = std::move(items);
                return true;
            }
            return fail("an array without , or ]");
        }
    }

    bool readObject(JsonValue& value, int depth) {
        ++m_at;
        JsonValue::Object members;
        skipSpace();
        if (m_at < m_text.size() && m_text[m_at] == '}') {
            ++m_at;
            value.value = std::move(members);
            return true;
        }
        for (;;) {
            skipSpace();
            // This also refuses a comma before the closing brace, as in {"a":1,}.
            if (m_at >= m_text.size() || m_text[m_at] != '"')
                return fail("an object member without a quoted name");
            std::string key;
            if (!readString(key))
                return false;
            skipSpace();
            if (m_at >= m_text.size() || m_text[m_at] != ':')
                return fail("a member name without :");
            ++m_at;
            JsonValue member;
            if (!readValue(member, depth + 1))
                return false;
            // Members keep their order, and a repeated name is stored again instead of replacing
            // the earlier one.
            members.push_back({std::move(key), std::move(member)});
            skipSpace();
            if (m_at < m_text.size() && m_text[m_at] == ',') {
                ++m_at;
                continue;
            }
            if (m_at < m_text.size() && m_text[m_at] == '}') {
                ++m_at;
                value.value = std::move(members);
                return true;
            }
            return fail("an object without , or }");
        }
    }

    std::string_view m_text;
    // A byte offset into m_text that never passes its end, which the substr() calls rely on, as
    // they throw beyond it.
    std::size_t m_at = 0;
    std::string m_error;
};

void writeJson(const JsonValue& value, std::string& out);

void writeString(const std::string& text, std::string& out) {
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            static const char* hex = "0123456789abcdef";
            out += "\\u00";
            out += hex[(c >> 4) & 0xF];
            out += hex[c & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
}

// Puts no spaces between the parts, so [1, null] comes out as [1,null].
void writeJson(const JsonValue& value, std::string& out) {
    if (const auto* array = std::get_if<JsonValue::Array>(&value.value)) {
        out += '[';
        for (std::size_t i = 0; i < array->size(); ++i) {
            if (i)
                out += ',';
            writeJson((*array)[i], out);
        }
        out += ']';
    } else if (const auto* object = std::get_if<JsonValue::Object>(&value.value)) {
        out += '{';
        for (std::size_t i = 0; i < object->size(); ++i) {
            if (i)
                out += ',';
            writeString((*object)[i].name, out);
            out += ':';
            writeJson((*object)[i].value, out);
        }
        out += '}';
    } else if (const auto* text = std::get_if<std::string>(&value.value)) {
        writeString(*text, out);
    } else if (std::holds_alternative<std::nullptr_t>(value.value)) {
        out += "null";
    } else {
        // Only numbers and true/false are left, which text() answers directly without calling back
        // into writeJson(), so the two cannot loop.
        out += value.text();
    }
}

} // namespace

// Looks through the members in order, so the first of a repeated name wins. Gives null for a
// missing name and also for a value that is not an object.
const JsonValue* JsonValue::member(std::string_view key) const {
    if (const auto* object = std::get_if<Object>(&value)) {
        for (const auto& [name, member] : *object) {
            if (name == key)
                return &member;
        }
    }
    return nullptr;
}

std::string JsonValue::text() const {
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    if (const auto* number = std::get_if<Number>(&value))
        return number->text;
    if (const auto* flag = std::get_if<bool>(&value))
        return *flag ? "true" : "false";
    // A null reads as empty here, the same as an empty text, while a null inside an array or
    // object is written out as the word null.
    if (std::holds_alternative<std::nullptr_t>(value))
        return {};
    std::string out;
    writeJson(*this, out);
    return out;
}

// The tree holds its own copies, so `text` need not outlive the call. On failure only the error is
// filled in.
JsonParse parseJson(std::string_view text) {
    return JsonReader(text).read();
}

// Walks the tree while reading the path: "data[1].url" takes the member data, its second item,
// then that item's url. An empty path or "$" gives the root. Null stands for a missing value and
// for an unreadable path alike, whereas jsonPathSteps() reports the latter on its own.
const JsonValue* jsonAt(const JsonValue& root, std::string_view path) {
    const JsonValue* at = &root;
    std::size_t i = 0;
    if (path.starts_with("$"))
        i = 1;
    // A member or item that is not there makes `at` null and ends the walk, so the body can use
    // `at` unchecked.
    while (i < path.size() && at) {
        if (path[i] == '.') {
            ++i;
            continue;
        }
        if (path[i] == '[') {
            const std::size_t close = path.find(']', i);
            if (close == std::string_view::npos)
                return nullptr;
            std::string_view inside = path.substr(i + 1, close - i - 1);
            i = close + 1;
            if (inside.size() >= 2 && (inside.front() == '\'' || inside.front() == '"') &&
                inside.back() == inside.front()) {
                at = at->member(inside.substr(1, inside.size() - 2));
                continue;
            }
            const auto* array = std::get_if<JsonValue::Array>(&at->value);
            // Nine digits at most keep std::stoul() below from throwing on a number too large, and
            // the digits check keeps it from throwing on other text.
            if (!array || inside.empty() || inside.size() > 9 ||
                inside.find_first_not_of("0123456789") != std::string_view::npos)
                return nullptr;
            const std::size_t index = std::stoul(std::string(inside));
            at = index < array->size() ? &(*array)[index] : nullptr;
            continue;
        }
        const std::size_t end = path.find_first_of(".[", i);
        // Without a further dot or bracket the name runs to the end of the path.
        at = at->member(path.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
        i = end == std::string_view::npos ? path.size() : end;
    }
    return at;
}

} // namespace relquill
