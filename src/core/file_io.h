#pragma once

#include "core/system_reason.h"
#include "core/utf8_path.h"

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace relquill {

// Files from a shared section pack or release file may be links to anything: a device, a pipe, a
// kernel file that fails every read or never ends. Reads never throw and never wait on such things.
enum class ReadFailure {
    None,
    Missing,    // nothing at that path
    NotAFile,   // a folder, a device, a pipe, a socket
    TooLarge,   // longer than the reader allows
    Unreadable, // no access, or the system failed a read
};

// No data file of the program comes near this; anything longer is no data file.
inline constexpr std::uintmax_t kLargestDataFile = std::uintmax_t{32} << 20;

struct FileRead {
    std::string bytes; // empty unless the read succeeded
    ReadFailure failure = ReadFailure::None;
    bool ok() const { return failure == ReadFailure::None; }
};

// Reads a regular file (a link is followed) of at most `limit` bytes.
FileRead readFile(const std::filesystem::path& path, std::uintmax_t limit = kLargestDataFile);

// Reads whatever the stream gives, at most `limit` bytes; for the command line's "-" (standard input).
FileRead readStream(std::istream& in, std::uintmax_t limit = kLargestDataFile);

// "не удалось прочитать FILE: REASON", naming the file as the member wrote it. Empty for ReadFailure::None.
std::string readFailureMessage(const std::filesystem::path& path, ReadFailure failure);

// The whole file, or nothing when it cannot be read: readFile with its failure dropped, for the
// readers whose rule is that a missing or broken file counts as an empty one.
std::optional<std::string> readFileBytes(const std::filesystem::path& path);

// The disk space a file's content takes (its allocated blocks), which for a sparse file is far less
// than its size; a link is not followed. None when the system cannot say.
std::optional<std::uint64_t> allocatedBytes(const std::filesystem::path& path);

// Who may read a file that a write creates. A file that is replaced keeps the permissions it had.
enum class NewFileAccess {
    Default,  // as the system creates files (the umask applies)
    OwnerOnly // read and write for the owner only: files that hold the member's settings
};

// Writes a new file beside the target, flushes it to the disk and renames it over the target, then
// flushes the folder: the target is only ever replaced by a complete file, and a power cut right after
// the write finds either the old file or the whole new one, never an empty one. The new file is readable
// by its owner only while it is written; then it takes the target's permissions, or `access` when there
// was no target. A target that is a link is itself replaced by the new file, which takes `access` then:
// the permissions of whatever the link pointed at are never copied, and nothing is changed through the
// link. Returns false (and leaves the target as it was) on any failure, with the system's reason
// (systemReason) in `error` when it is given.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         NewFileAccess access = NewFileAccess::Default, std::string* error = nullptr);
inline bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                std::string* error) {
    return writeFileAtomically(path, bytes, NewFileAccess::Default, error);
}

} // namespace relquill
