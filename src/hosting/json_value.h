#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace relquill {

struct JsonMember;

// A JSON value as uploader files and image hosts' replies give them. Numbers keep their text, so that
// a picture's id reads back exactly as the host wrote it.
struct JsonValue {
    struct Number {
        std::string text;
    };
    using Array = std::vector<JsonValue>;
    using Object = std::vector<JsonMember>; // in the order written
    std::variant<std::nullptr_t, bool, Number, std::string, Array, Object> value;

    bool isObject() const { return std::holds_alternative<Object>(value); }
    bool isString() const { return std::holds_alternative<std::string>(value); }
    // The member named `key` of an object (the first of that name); null for anything else.
    const JsonValue* member(std::string_view key) const;
    // A string, number or true/false as text; an array or object as compact JSON; null as "".
    std::string text() const;
};

// A member of an object. (A vector may hold a type not yet complete; a pair may not.)
struct JsonMember {
    std::string name;
    JsonValue value;
};

// The limits that keep a hostile file from exhausting the reader.
inline constexpr std::size_t kLargestJson = 4u << 20;
inline constexpr int kDeepestJson = 64;

struct JsonParse {
    std::optional<JsonValue> value; // empty on failure
    std::string error;              // "line 3: ..." on failure
};

// Reads one JSON value (RFC 8259; a byte-order mark at the start is allowed). Texts come back as
// UTF-8; "\u0000" and lone surrogates are refused.
JsonParse parseJson(std::string_view text);

// The value `path` names in `root`, in the JSONPath subset hosts' uploader files use: "data.link",
// "files[0].url", "$.a['b c'][1]", "[0].url". Null when the path does not lead anywhere.
const JsonValue* jsonAt(const JsonValue& root, std::string_view path);

} // namespace relquill
