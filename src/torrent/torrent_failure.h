#pragma once

#include <cstdint>
#include <string>
#include <system_error>

namespace relquill {

// Why no torrent comes out: the cause and the file it concerns, as the walk, the hashing and the
// torrent library find it. torrentFailureText words it for the member; the window and the command line
// show the same words.
struct TorrentFailure {
    enum class Cause {
        None,
        NoSuchPath,      // nothing at `path`
        Link,            // `path` is a symbolic link, which is never followed
        NotFileOrFolder, // a device, a pipe, a socket
        NothingToShare,  // a folder that holds no file once what is left out is left out
        AllEmpty,        // every file is empty
        TooManyEntries,  // the folder `path` holds more than `count` entries
        BadName,         // `path` in the torrent cannot be written there; `detail` says why
        Sparse,          // `path` has `size` bytes but `allocated` on disk; `count` more such files
        System,          // the system refused `code` at `path` (listing, looking at or reading it)
        Shrank,          // `path` got shorter while it was read
        Changed,         // `path` changed while it was read
        Vanished,        // `path` is gone, or is no longer a plain file
        Library,         // the torrent library failed making `path`; `detail` is its own message
        Unavailable,     // the torrent library could not be loaded; `detail` is the whole message
    };
    Cause cause = Cause::None;
    std::string path; // UTF-8
    std::error_code code;
    std::string detail;
    std::uint64_t count = 0;
    std::uint64_t size = 0;
    std::uint64_t allocated = 0;

    bool empty() const { return cause == Cause::None; }
};

// The torrent module could not be loaded: `why` is the whole message (see WorkModule).
inline void setUnavailable(TorrentFailure& failure, const std::string& why) {
    failure.cause = TorrentFailure::Cause::Unavailable;
    failure.detail = why;
}

// The failure as one line in Russian, naming the file as a terminal can show it: "PATH: нет доступа".
// Empty for Cause::None.
std::string torrentFailureText(const TorrentFailure& failure);

} // namespace relquill
