#pragma once

#include "core/release_extras.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace relquill {

// Release files (.rql): an INI file with [main] Type = the section name and [Values] one key per field,
// every value stored as the upper-case hex of its windows-1251 bytes (a character the code page cannot
// hold as "&#N;", see cp1251_lossless.h); then, when there is any, the rest of the release in
// [relquill], every text as the upper-case hex of its UTF-8 bytes. docs/file-formats.md has it all.

// Whether a path names a release file: its file name matches "*.rql" without regard to letter case
// ("a.RQL" and ".rql" do, "a.rqlx" and "rql" do not). The folders on the way do not count.
bool isReleaseFileName(std::string_view pathUtf8);

// The section name of a release file; "" when the file, [main] or Type is missing.
std::string readReleaseSection(const std::filesystem::path& file);

// One field's value, read back whole (no 1023-byte limit); "" when the key is missing. Decoding is
// forgiving: the value ends at the first pair that is not hex.
std::string readReleaseValue(const std::filesystem::path& file, const std::string& identifier);

// The rest of the release ([relquill]); all empty for a file without it.
ReleaseExtras readReleaseExtras(const std::filesystem::path& file);

// The complete file: "[main]", "Type=...", "[Values]", then "key=value" per field in order, then
// "[relquill]" with a key per extra that holds something (no section when none does), every line
// ending in CR LF, nothing else. A field whose identifier cannot be an INI key is left out. Nothing
// when a text is not valid UTF-8 and so cannot be kept; `problem` then says which (in Russian).
std::optional<std::string> serializeRelease(const std::string& section,
                                            const std::vector<std::pair<std::string, std::string>>& values,
                                            const ReleaseExtras& extras = {}, std::string* problem = nullptr);

struct ReleaseWrite {
    bool written = false;
    std::string problem; // a text that cannot be kept, in Russian; "" for a failed write
    std::string failure; // why the write failed, as systemReason words it
    explicit operator bool() const { return written; }
};

// Writes the complete file beside the target and renames it over the target, so an old release is
// only ever replaced by a complete new one. On failure the old file is unchanged.
ReleaseWrite writeRelease(const std::filesystem::path& file, const std::string& section,
                          const std::vector<std::pair<std::string, std::string>>& values,
                          const ReleaseExtras& extras = {});

} // namespace relquill
