/*
 * Converts between windows-1251 bytes and UTF-8 by way of code points. One table of the upper 128
 * bytes serves both directions: indexed directly when reading bytes, and through a hash map built
 * from it when writing them. The text functions walk their input with decodeUtf8, which moves the
 * shared position on by at least one byte per call, so their loops end even on malformed text.
 */
#include "core/cp1251.h"

#include <array>
#include <unordered_map>

namespace relquill {

namespace {

// Code points of the bytes 0x80-0xFF.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    // 0xC0-0xFF: А..я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C,
    0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429,
    0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436,
    0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443,
    0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

// Built from kHighHalf on the first call and shared afterwards; the language makes that
// initialisation thread-safe. ASCII is not in the map, so callers must deal with code points below
// 0x80 before a lookup.
const std::unordered_map<char32_t, unsigned char>& reverseTable() {
    static const auto table = [] {
        std::unordered_map<char32_t, unsigned char> map;
        for (std::size_t i = 0; i < kHighHalf.size(); ++i)
            map.emplace(kHighHalf[i], static_cast<unsigned char>(0x80 + i));
        return map;
    }();
    return table;
}

} // namespace

char32_t cp1251ToCodePoint(unsigned char byte) {
    return byte < 0x80 ? byte : kHighHalf[byte - 0x80];
}

std::optional<unsigned char> codePointToCp1251(char32_t cp) {
    if (cp < 0x80)
        return static_cast<unsigned char>(cp);
    const auto& reverse = reverseTable();
    const auto it = reverse.find(cp);
    if (it == reverse.end())
        return std::nullopt;
    return it->second;
}

// The size of the code point picks one to four bytes: U+0416 becomes 0xD0 0x96. Surrogates and
// values above 0x10FFFF are not checked here, so the caller must pass a valid code point.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string cp1251ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (char c : bytes)
        appendUtf8(out, cp1251ToCodePoint(static_cast<unsigned char>(c)));
    return out;
}

// `pos` must be inside `s`, as the lead byte is read without a check. It stays on the lead until
// the whole sequence is accepted, so after a failure the following bytes are each tried as a lead
// of their own.
char32_t decodeUtf8(std::string_view s, std::size_t& pos) {
    constexpr char32_t kBad = 0xFFFD;
    const auto lead = static_cast<unsigned char>(s[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++pos;
        return kBad;
    }
    // The last continuation byte would lie at `pos + extra`, so this check keeps the loop below
    // within the text. A text ending in 0xE2 0x82 gives two U+FFFD, one per byte.
    if (pos + extra >= s.size()) {
        ++pos;
        return kBad;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(s[pos + k]);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return kBad;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // `minimum` refuses overlong forms: 0xC0 0x80 decodes to 0, below 0x80, and so cannot pass as
    // a zero byte.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kBad;
    }
    pos += extra + 1;
    return cp;
}

std::string utf8ToCp1251(std::string_view utf8, bool stopAtZero) {
    const auto& reverse = reverseTable();
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        if (stopAtZero && utf8[pos] == '\0')
            break;
        const char32_t cp = decodeUtf8(utf8, pos);
        // Without this branch ASCII would miss the map and turn into "?". U+FFFD is not in the map
        // either, which is how invalid bytes become "?".
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else {
            auto it = reverse.find(cp);
            out += it == reverse.end() ? '?' : static_cast<char>(it->second);
        }
    }
    return out;
}

std::size_t utf8Length(std::string_view utf8) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < utf8.size(); ++count)
        decodeUtf8(utf8, pos);
    return count;
}

// Cuts only between decoded sequences, so a valid character is never split: two code points of
// "Жук" are four bytes. The result is a view into the caller's bytes and must not outlive them; a
// shorter text comes back whole.
std::string_view utf8Left(std::string_view utf8, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count && pos < utf8.size(); ++n)
        decodeUtf8(utf8, pos);
    return utf8.substr(0, pos);
}

} // namespace relquill
