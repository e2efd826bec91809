#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace relquill {

// Release files (.rql): an INI file with [main] Type = the section name and [Values] one key per field,
// every value stored as the upper-case hex of its windows-1251 bytes.

// Whether a path names a release file: its file name matches "*.rql" without regard to letter case
// ("a.RQL" and ".rql" do, "a.rqlx" and "rql" do not). The folders on the way do not count.
bool isReleaseFileName(std::string_view pathUtf8);

// The section name of a release file; "" when the file, [main] or Type is missing.
std::string readReleaseSection(const std::filesystem::path& file);

// One field's value, read back whole (no 1023-byte limit); "" when the key is missing. Decoding is
// forgiving: the value ends at the first pair that is not hex.
std::string readReleaseValue(const std::filesystem::path& file, const std::string& identifier);

// The complete file: "[main]", "Type=...", "[Values]", then "key=value" per field in order, every line
// ending in CR LF, nothing else. A field whose identifier cannot be an INI key is left out.
std::string serializeRelease(const std::string& section,
                             const std::vector<std::pair<std::string, std::string>>& values);

// Writes the complete file beside the target and renames it over the target, so an old release is
// only ever replaced by a complete new one. False on failure (the old file is then unchanged).
bool writeRelease(const std::filesystem::path& file, const std::string& section,
                  const std::vector<std::pair<std::string, std::string>>& values);

} // namespace relquill
