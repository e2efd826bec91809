/*
 * Turns bytes into hexadecimal digits and back. The strict decoder rejects malformed input as a
 * whole, while the lenient one keeps the bytes decoded before the fault. The text variants wrap a
 * windows-1251 conversion around the byte functions, and their decoding is the lenient kind.
 */
#include "core/hex.h"

#include "core/cp1251.h"
#include "core/cp1251_lossless.h"

namespace relquill {

namespace {
// Gives 0 to 15, or -1 for any other character, so callers must test the sign before combining two
// results.
int nibble(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
} // namespace

std::optional<std::string> hexDecodeStrict(std::string_view hex) {
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = nibble(hex[i]);
        const int low = nibble(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

std::string hexEncode(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        // Where char is signed, a byte from 0x80 up would be negative and index outside kDigits;
        // as unsigned, 0xE0 gives 14 and 0, written "E0".
        const auto byte = static_cast<unsigned char>(c);
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0x0F];
    }
    return out;
}

std::string hexDecode(std::string_view hex) {
    std::string out;
    out.reserve(hex.size() / 2);
    // Testing i + 1 avoids the wrap-around of size() - 1 on empty input and leaves out an odd last
    // digit: "41G" gives "A".
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int high = nibble(hex[i]);
        const int low = nibble(hex[i + 1]);
        if (high < 0 || low < 0)
            break;
        out += static_cast<char>((high << 4) | low);
    }
    return out;
}

std::string hexEncodeText(std::string_view utf8) {
    return hexEncode(utf8ToCp1251(utf8));
}
std::string hexDecodeText(std::string_view hex) {
    return cp1251ToUtf8(hexDecode(hex));
}

std::optional<std::string> hexEncodeTextLossless(std::string_view utf8, std::size_t* badAt) {
    const std::optional<std::string> bytes = utf8ToCp1251Lossless(utf8, badAt);
    if (!bytes)
        return std::nullopt;
    return hexEncode(*bytes);
}
std::string hexDecodeTextLossless(std::string_view hex) {
    return cp1251LosslessToUtf8(hexDecode(hex));
}

} // namespace relquill
