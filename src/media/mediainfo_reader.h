#pragma once

#include "media/media_properties.h"
#include "media/media_source.h"

#include <atomic>
#include <cstdint>
#include <filesystem>

namespace relquill {

// MediaInfo is given at most this much of a file: it needs headers and a few frames, never the whole
// of a 50 GB film.
inline constexpr std::uint64_t kMediaReadLimit = 16 * 1024 * 1024;

// Reads a dropped file or folder (see findMediaSource) with MediaInfoLib. Blocks for as long as the
// reading takes, so the program calls it off the window thread; `cancelled`, when set, stops it early.
// Never throws.
MediaReading readMedia(const std::filesystem::path& path, const std::atomic<bool>* cancelled = nullptr,
                       std::size_t folderEntryLimit = kMediaFolderEntryLimit);

} // namespace relquill
