#pragma once

#include "core/file_io.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace relquill {

// INI access by file name, as the desktop's profile functions give it: every call stands on its own.
// Parsed files are cached while their size and modification time stay the same, so reading many keys
// of one file parses it once.
namespace ini {

// "" for a missing file, section or key; at most 2047 characters.
std::string readString(const std::filesystem::path& file, std::string_view section, std::string_view key);
// The whole value, without the 2047-character limit.
std::string readWholeString(const std::filesystem::path& file, std::string_view section,
                            std::string_view key);
// The value by the text-to-number rule; `fallback` when the key is missing.
long long readInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
                  long long fallback = 0);
bool hasKey(const std::filesystem::path& file, std::string_view section, std::string_view key);
std::vector<std::string> sectionNames(const std::filesystem::path& file);

// Writes one key, creating the file (with `access`) and the section as needed; the file is replaced
// atomically and keeps its permissions. Returns false when the file cannot be written or a name is
// refused (IniDocument::writeString); the file on disk is then unchanged.
bool writeString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                 std::string_view value, NewFileAccess access = NewFileAccess::Default);

// Drops the cached parse of a file that was just replaced by other means than writeString: a file
// rewritten within the file system's time-stamp granularity with the same size looks unchanged.
void forget(const std::filesystem::path& file);

} // namespace ini
} // namespace relquill
