#include "core/text_safety.h"

#include "core/cp1251.h"

namespace relquill {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point at `pos` and how many bytes it takes; a byte that starts no valid sequence takes one
// and is not valid.
struct Decoded {
    char32_t codePoint;
    std::size_t length;
    bool valid;
};

Decoded decodeAt(std::string_view text, std::size_t pos) {
    std::size_t next = pos;
    const char32_t codePoint = decodeUtf8(text, next);
    // The decoder gives U+FFFD for a bad byte and moves on by one; a real U+FFFD takes three bytes.
    return {codePoint, next - pos, codePoint != kReplacement || next - pos == 3};
}

void appendHex(std::string& out, unsigned value, int digits) {
    constexpr const char* kDigits = "0123456789abcdef";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += kDigits[(value >> shift) & 0xF];
}

} // namespace

bool isValidUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const Decoded decoded = decodeAt(text, pos);
        if (!decoded.valid)
            return false;
        pos += decoded.length;
    }
    return true;
}

std::string terminalSafe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const Decoded decoded = decodeAt(text, pos);
        const char32_t c = decoded.codePoint;
        if (!decoded.valid) {
            out += "\\x";
            appendHex(out, static_cast<unsigned char>(text[pos]), 2);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            appendHex(out, static_cast<unsigned>(c), 2);
        } else if (c >= 0x80 && c < 0xA0) {
            out += "\\u";
            appendHex(out, static_cast<unsigned>(c), 4);
        } else {
            out.append(text.substr(pos, decoded.length));
        }
        pos += decoded.length;
    }
    return out;
}

} // namespace relquill
