#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace relquill {

// A path from a UTF-8 text (file names built from data are UTF-8 on Linux).
std::filesystem::path pathFromUtf8(std::string_view utf8);
std::string pathToUtf8(const std::filesystem::path& path);

// The whole file, or nothing when it cannot be read (missing, a folder, no access).
std::optional<std::string> readFileBytes(const std::filesystem::path& path);

// Who may read a file that a write creates. A file that is replaced keeps the permissions it had.
enum class NewFileAccess {
    Default,  // as the system creates files (the umask applies)
    OwnerOnly // read and write for the owner only: files that hold the member's settings
};

// Writes a new file beside the target and renames it over the target, so the target is only ever
// replaced by a complete file. The new file is readable by its owner only while it is written; then
// it takes the target's permissions, or `access` when there was no target. Returns false (and leaves
// the target as it was) on any failure.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         NewFileAccess access = NewFileAccess::Default);

} // namespace relquill
