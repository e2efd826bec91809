#include "core/case_fold.h"

#include "core/cp1251.h"

namespace relquill {

char32_t foldCodePoint(char32_t cp) {
    if (cp >= U'A' && cp <= U'Z')
        return cp + 0x20;
    if (cp >= 0x0410 && cp <= 0x042F) // А..Я
        return cp + 0x20;
    if (cp >= 0x0400 && cp <= 0x040F) // Ѐ..Џ (Ё, Ђ, Ѓ, Є, Ѕ, І, Ї, Ј, Љ, Њ, Ћ, Ќ, Ў, Џ)
        return cp + 0x50;
    if (cp == 0x0490) // Ґ
        return 0x0491;
    return cp;
}

std::string foldCase(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const auto byte = static_cast<unsigned char>(utf8[pos]);
        if (byte < 0x80) { // fast path for ASCII
            out += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + 0x20 : byte);
            ++pos;
            continue;
        }
        const std::size_t begin = pos;
        const char32_t cp = decodeUtf8(utf8, pos);
        if (cp == 0xFFFD && !(pos - begin == 3))
            out.append(utf8.substr(begin, pos - begin)); // keep an invalid byte as it was
        else
            appendUtf8(out, foldCodePoint(cp));
    }
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return foldCase(a) == foldCase(b);
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    // Folding keeps the length of every character, so the start of the text is as long as the prefix.
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = lowerAscii(c);
    return lower;
}

} // namespace relquill
