#include "core/cp1251_lossless.h"

#include "core/cp1251.h"

#include <string>
#include <utility>

namespace relquill {

namespace {

constexpr char32_t kAmpersand = U'&';
constexpr std::size_t kMostDigits = 7; // 1114111, the last code point

bool isScalarValue(char32_t cp) {
    return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

void appendReference(std::string& out, char32_t cp) {
    out += "&#";
    out += std::to_string(static_cast<unsigned long>(cp));
    out += ';';
}

// The character of a reference the writer makes at `pos` ("&#" known), and its length in bytes.
std::optional<std::pair<char32_t, std::size_t>> referenceAt(std::string_view bytes, std::size_t pos) {
    std::size_t end = pos + 2;
    char32_t cp = 0;
    while (end < bytes.size() && end - (pos + 2) < kMostDigits && bytes[end] >= '0' && bytes[end] <= '9')
        cp = cp * 10 + static_cast<char32_t>(bytes[end++] - '0');
    if (end == pos + 2 || end >= bytes.size() || bytes[end] != ';')
        return std::nullopt;
    if (cp != kAmpersand && (!isScalarValue(cp) || codePointToCp1251(cp)))
        return std::nullopt;
    return std::make_pair(cp, end + 1 - pos);
}

// Both writers: a character the code page holds is its byte, any other one a reference. A file also
// escapes "&" before "#" and refuses a byte that is no UTF-8; a form sends them as "&" and "?".
std::optional<std::string> withReferences(std::string_view utf8, bool forFile, std::size_t* badAt) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::size_t start = pos;
        const char32_t cp = decodeUtf8(utf8, pos);
        if (cp == 0xFFFD && pos - start == 1) { // not the replacement character itself: a bad byte
            if (!forFile) {
                out += '?';
                continue;
            }
            if (badAt)
                *badAt = start;
            return std::nullopt;
        }
        if (forFile && cp == kAmpersand && pos < utf8.size() && utf8[pos] == '#')
            appendReference(out, cp);
        else if (const std::optional<unsigned char> byte = codePointToCp1251(cp))
            out += static_cast<char>(*byte);
        else
            appendReference(out, cp);
    }
    return out;
}

} // namespace

std::optional<std::string> utf8ToCp1251Lossless(std::string_view utf8, std::size_t* badAt) {
    return withReferences(utf8, true, badAt);
}

std::string utf8ToCp1251AsForm(std::string_view utf8) {
    return *withReferences(utf8, false, nullptr);
}

std::string cp1251LosslessToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        if (bytes[pos] == '&' && pos + 1 < bytes.size() && bytes[pos + 1] == '#') {
            if (const auto reference = referenceAt(bytes, pos)) {
                appendUtf8(out, reference->first);
                pos += reference->second;
                continue;
            }
        }
        appendUtf8(out, cp1251ToCodePoint(static_cast<unsigned char>(bytes[pos])));
        ++pos;
    }
    return out;
}

} // namespace relquill
