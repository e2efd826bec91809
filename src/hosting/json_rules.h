#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace relquill {

// The JSON of uploader files and image hosts' replies comes from someone else: the limits that keep a
// hostile text from exhausting the reader, checked before any parser sees it.
inline constexpr std::size_t kLargestJson = 4u << 20;
inline constexpr int kDeepestJson = 64;

struct PreparedJson {
    std::string text;    // what to parse; empty when refused
    std::string problem; // why it is refused, in Russian; "" when it is not
};

// Checks `text` against the limits (at most kLargestJson bytes, arrays and objects nested at most
// kDeepestJson deep) and prepares it for a parser that holds numbers as 64-bit integers or doubles: a
// byte-order mark is dropped, and a whole number beyond the 64-bit range (an id such as
// 12345678901234567890) is quoted, so that it reads back exactly as the host wrote it. Whether the
// rest is JSON is the parser's to say.
PreparedJson prepareJson(std::string_view text);

// One step of a path into a JSON value: a member by name, or an item of an array by its index.
struct JsonStep {
    std::string member;
    std::optional<std::size_t> index; // set for an array's item
};

// The steps of a path in the JSONPath subset hosts' uploader files use: "data.link", "files[0].url",
// "$.a['b c'][1]", "[0].url". None when the path cannot be read ("files[", "files[x]").
std::optional<std::vector<JsonStep>> jsonPathSteps(std::string_view path);

} // namespace relquill
