#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The file handling of the screenshot library, which links nothing of the program's own (it is loaded
// as a module of its own).
namespace relquill {

std::string utf8Of(const std::filesystem::path& path);
std::filesystem::path pathOf(std::string_view utf8);

// Writes `bytes` beside `path` and renames the result over it, so `path` only ever holds a whole file.
bool writeWhole(const std::filesystem::path& path, std::string_view bytes);

} // namespace relquill
