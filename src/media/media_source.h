#pragma once

#include "media/media_properties.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace relquill {

// What a dropped path stands for. A file is itself; a folder (a season, a DVD's VIDEO_TS, a Blu-ray's
// BDMV) is its largest playable file for the tracks and the sum of all its files for the size.
struct MediaSource {
    MediaFailure failure = MediaFailure::None; // Missing, Unreadable, Empty, NotMedia (not a plain
                                               // file), FolderWithoutMedia, Cancelled
    std::filesystem::path file;                // the file to read; empty when there is none
    std::string name;                          // as the member knows it: "film.mkv", "Season 1/e01.mkv"
    std::uint64_t totalSize = 0;               // the file's size, or the sum of the folder's files
    bool folder = false;
    bool sizeComplete = true; // false when the folder walk stopped early: totalSize is only a part
};

// A folder is walked to at most this many entries; a bigger one counts what was seen and says its size
// is not complete.
inline constexpr std::size_t kMediaFolderEntryLimit = 200000;

// Whether a file name has the extension of a video or audio file that a member would play.
bool isPlayableFileName(std::string_view name);

// Looks at `path` without reading any file's content. Symbolic links to folders are not followed;
// `cancelled`, when given and set, stops a long folder walk.
MediaSource findMediaSource(const std::filesystem::path& path, const std::atomic<bool>* cancelled = nullptr,
                            std::size_t entryLimit = kMediaFolderEntryLimit);

} // namespace relquill
