#pragma once

// Paths to and from UTF-8, inline so that the libraries loaded as modules of their own (which link
// nothing of the program's) share them too.

#include <filesystem>
#include <string>
#include <string_view>

namespace relquill {

// A path from a UTF-8 text (file names built from data are UTF-8 on Linux).
inline std::filesystem::path pathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string pathToUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace relquill
