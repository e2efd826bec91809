#pragma once

#include "torrent/torrent_content.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace relquill {

struct TorrentOptions {
    std::uint64_t pieceSize = 0; // a valid piece size (see choosePieceSize)
    std::string announce;        // the tracker's address with the member's key: never shown or logged
    std::string source;          // the optional source tag of the info dictionary
    bool hybrid = false;         // version 1 and 2 metadata; version 1 alone otherwise
    unsigned threads = 0;        // hashing threads; 0: defaultHashingThreads()
};

struct MadeTorrent {
    std::string bytes;    // the .torrent file; empty on failure
    std::string infoHash; // the version 1 info-hash, 40 lower-case hex digits
    TorrentFailure error; // why not; never holds the announce address
    bool cancelled = false;
};

using TorrentProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// The private torrent of `content` (which must hold no error). Blocks while hashing; `progress` is
// called on the calling thread (see PieceHasher), `cancelled` stops it early. Never throws.
MadeTorrent makeTorrent(const TorrentContent& content, const TorrentOptions& options,
                        const TorrentProgress& progress = {}, const std::atomic<bool>* cancelled = nullptr);

} // namespace relquill
