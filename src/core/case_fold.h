#pragma once

#include <string>
#include <string_view>

namespace relquill {

// Lower-case folding of Latin and Cyrillic letters alike (А/а, Ё/ё, І/і, Ґ/ґ, ...), as the desktop
// does for its code page. Works on UTF-8; other characters pass unchanged.
std::string foldCase(std::string_view utf8);

// Comparison without regard to letter case, by the same folding.
bool equalsNoCase(std::string_view a, std::string_view b);

// Whether `text` starts with `prefix`, by the same folding.
bool startsWithNoCase(std::string_view text, std::string_view prefix);

// Folds one code point.
char32_t foldCodePoint(char32_t cp);

// ASCII letters alone lowered, byte for byte, so that offsets into the text stay valid: for the words
// of protocols and markup (header names, tag names), which are ASCII.
inline char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string lowerAscii(std::string_view text);

} // namespace relquill
