#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace relquill {

// Names of system junk and unfinished downloads that never go into a torrent: Windows' and macOS's
// folder files, names starting with a dot, and the partial files of download clients. `*` and `?` are
// wildcards; letter case is ignored.
inline const std::vector<std::string> kDefaultLeaveOut{"Thumbs.db", "desktop.ini", ".DS_Store",
                                                       ".*",        "*.part",      "*.!qB"};

// Whether a file or folder name matches one of `patterns`.
bool matchesLeaveOut(std::string_view name, const std::vector<std::string>& patterns);

// The patterns of a setting written as "Thumbs.db;*.part" (blanks around each are dropped).
std::vector<std::string> leaveOutPatterns(std::string_view setting);

// The leave-out list of the program folder's config.ini (`leaveout=` in its [torrent] section), or
// kDefaultLeaveOut when it sets none.
std::vector<std::string> configuredLeaveOut(const std::filesystem::path& configFile);

// One file of the torrent, in the torrent's order.
struct ContentFile {
    std::filesystem::path file; // on disk
    std::string path;           // in the torrent, UTF-8, '/' between folders; "" for a single file
    std::uint64_t size = 0;
    std::filesystem::file_time_type modified;
};

struct LeftOut {
    enum class Reason { SymbolicLink, Junk, NotAFile };
    std::string path; // relative to the torrent's folder, UTF-8
    Reason reason;
};

// What a file or folder dropped for a torrent holds: the files that are shared, in the usual order
// (by path, folder by folder, byte order of the UTF-8 names), and what was left out.
struct TorrentContent {
    std::string name;           // the torrent's name: the file's or the folder's own name
    std::filesystem::path base; // the folder the files' paths are relative to (the folder itself)
    bool singleFile = false;
    std::vector<ContentFile> files;
    std::vector<LeftOut> leftOut;
    std::uint64_t totalSize = 0;
    std::string error; // why there is nothing to make a torrent of; names the path
};

// Walks `path` without reading any content. Symbolic links are never followed (neither to files nor to
// folders) and are left out, as are names matching `leaveOut` and what is neither a file nor a folder.
// Empty files are kept. An error (missing path, unreadable folder, nothing left to share) is in
// `error`.
TorrentContent findTorrentContent(const std::filesystem::path& path,
                                  const std::vector<std::string>& leaveOut = kDefaultLeaveOut);

// "symbolic link", "on the leave-out list", "not a regular file".
std::string leftOutReasonText(LeftOut::Reason reason);

} // namespace relquill
