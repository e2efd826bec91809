#pragma once

#include "torrent/torrent_content.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace relquill {

// One thread a core, and one more: while a thread waits for the disk, the others keep every core busy
// (as a reading thread beside one hashing thread a core would).
unsigned defaultHashingThreads();

// The SHA-1 of every piece of files laid end to end. Every core hashes pieces of its own, each reading
// its piece straight from the files, so each byte is read once and memory stays at one read buffer a
// thread whatever the size.
class PieceHasher {
public:
    // `threads` 0: defaultHashingThreads().
    PieceHasher(const std::vector<ContentFile>& files, std::uint64_t pieceSize, unsigned threads = 0);

    // Hashes every piece, then checks that no file changed meanwhile. `progress` is called on the
    // calling thread with the bytes hashed so far, first with 0 and about ten times a second; false
    // when a file failed (error() names it and says why) or `cancelled` was set.
    bool run(const std::function<void(std::uint64_t done, std::uint64_t total)>& progress = {},
             const std::atomic<bool>* cancelled = nullptr);

    using Sha1 = std::array<char, 20>;
    // A hash a piece, in piece order.
    const std::vector<Sha1>& hashes() const { return m_hashes; }
    const TorrentFailure& error() const { return m_error; }
    bool wasCancelled() const { return m_cancelled; }
    std::uint64_t totalSize() const { return m_total; }

private:
    struct Worker;
    void hashPieces();
    void fail(TorrentFailure error);
    bool stopped() const { return m_stop || (m_cancelRequest && *m_cancelRequest); }

    const std::vector<ContentFile>& m_files;
    std::vector<std::uint64_t> m_starts; // where each file starts in the stream
    std::uint64_t m_pieceSize;
    std::uint64_t m_total = 0;
    unsigned m_threads;
    std::vector<Sha1> m_hashes;
    std::atomic<std::size_t> m_nextPiece{0};
    std::atomic<std::uint64_t> m_done{0};
    std::atomic<bool> m_stop{false};
    const std::atomic<bool>* m_cancelRequest = nullptr;
    std::mutex m_errorMutex;
    TorrentFailure m_error;
    bool m_cancelled = false;
};

// The first file that is no longer as it was found (changed, grown, shrunk, replaced or gone); none
// when every file is as it was.
TorrentFailure firstChangedFile(const std::vector<ContentFile>& files);

} // namespace relquill
