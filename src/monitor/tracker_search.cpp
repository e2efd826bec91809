/*
 * Builds the search address by joining fixed parts around the typed words; only those words are
 * encoded here, the host and the options go in unchanged.
 */
#include "monitor/tracker_search.h"

#include "core/text.h"

namespace relquill {

namespace {

constexpr std::string_view kSearchPath = "/search.php?tracker_search=forum&keywords=";
// Already percent-encoded, so it must bypass `encodeSearchKeywords`, which would turn each "%"
// into "%25".
constexpr std::string_view kSearchTail =
    "&terms=all&author=&sc=1&sf=titleonly&sk=t&sd=d&sr=topics&st=0&ch=300&t=0"
    "&submit=%D0%9F%D0%BE%D0%B8%D1%81%D0%BA";

bool keptAsIs(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '_' || byte == '*' || byte == '-' || byte == '.';
}

} // namespace

// For example, " a b " is trimmed to "a b" and becomes "a%2Bb"; text of spaces alone gives an
// empty result.
std::string encodeSearchKeywords(std::string_view typedUtf8) {
    const std::string_view text = trimCharacters(typedUtf8, " ");

    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    // Three characters per byte is the worst case, "%XX", so the string never has to grow.
    encoded.reserve(text.size() * 3);
    for (const char c : text) {
        // An inner space is joined as "+", and that plus sign is encoded like any other byte.
        const auto byte = static_cast<unsigned char>(c == ' ' ? '+' : c);
        if (keptAsIs(byte)) {
            encoded += static_cast<char>(byte);
        } else {
            encoded += '%';
            // The unsigned byte keeps both indexes within 0 to 15: 0xD1 gives 13 and 1, hence
            // "%D1".
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

std::string trackerSearchAddress(std::string_view forumHost, std::string_view typedUtf8) {
    std::string address = "http://";
    address += forumHost;
    address += kSearchPath;
    address += encodeSearchKeywords(typedUtf8);
    address += kSearchTail;
    return address;
}

} // namespace relquill
