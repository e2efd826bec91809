#pragma once

#include <string>
#include <string_view>

namespace relquill {

// Lower-case folding of Latin and Cyrillic letters alike (А/а, Ё/ё, І/і, Ґ/ґ, ...), as the desktop
// does for its code page. Works on UTF-8; other characters pass unchanged.
std::string foldCase(std::string_view utf8);

// Comparison without regard to letter case, by the same folding.
bool equalsNoCase(std::string_view a, std::string_view b);

// Folds one code point.
char32_t foldCodePoint(char32_t cp);

} // namespace relquill
