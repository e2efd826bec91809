#pragma once

#include "torrent/torrent_failure.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace relquill {

// Names of system junk and unfinished downloads that never go into a torrent: Windows' and macOS's
// folder files, names starting with a dot, and the partial files of download clients. Patterns are the
// shell's (`*`, `?`, `[…]`; a backslash is a plain character); letter case is ignored.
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

// A file whose size is far above the disk space it takes: its holes read as zeros, which nobody means
// to share. Most often an unfinished download, or a file planted to keep the hashing busy for hours.
struct SparseFile {
    std::string path; // as shown: the path in the torrent, or a single file's name
    std::uint64_t size = 0;
    std::uint64_t allocated = 0; // on disk
};

// A folder is walked to at most this many entries (files and folders, those left out too); a bigger
// one is refused rather than shared in part.
inline constexpr std::size_t kTorrentEntryLimit = 200000;
// A file counts as sparse when more than half of it, and at least this much, is holes.
inline constexpr std::uint64_t kSparseNoticeBytes = std::uint64_t{16} << 20;
// Holes beyond this in all are refused: the hashing would read that many zeros.
inline constexpr std::uint64_t kSparseHoleLimit = std::uint64_t{16} << 30;

// What a file or folder dropped for a torrent holds: the files that are shared, in the usual order
// (by path, folder by folder, byte order of the UTF-8 names), and what was left out.
struct TorrentContent {
    std::string name;           // the torrent's name: the file's or the folder's own name
    std::filesystem::path base; // the folder the files' paths are relative to (the folder itself)
    bool singleFile = false;
    std::vector<ContentFile> files;
    std::vector<LeftOut> leftOut;
    std::vector<SparseFile> sparse; // by path; to be told before hashing
    std::uint64_t totalSize = 0;
    TorrentFailure error; // why there is nothing to make a torrent of
};

// Walks `path` without reading any content. Symbolic links are never followed (neither to files nor to
// folders) and are left out, as are names matching `leaveOut` and what is neither a file nor a folder.
// Empty files are kept. An error (missing path, unreadable folder, nothing left to share, more than
// `entryLimit` entries, a name that cannot go into a torrent, sparse files with more than
// kSparseHoleLimit of holes) is in `error`.
TorrentContent findTorrentContent(const std::filesystem::path& path,
                                  const std::vector<std::string>& leaveOut = kDefaultLeaveOut,
                                  std::size_t entryLimit = kTorrentEntryLimit);

// Why a name (or a path of names) cannot go into a torrent: not UTF-8, or holding a line break or
// another control character (C0, DEL, C1), which other programs would show, split or turn into a
// different name. Empty when it can.
std::string torrentNameProblem(std::string_view name);

// "символьная ссылка", "служебный файл" (on the leave-out list), "не обычный файл".
std::string leftOutReasonText(LeftOut::Reason reason);

} // namespace relquill
