/*
 * Hashes files as one continuous stream cut into equal pieces, with several threads sharing the
 * work. run() starts the threads; each claims stretches of pieces from an atomic counter and
 * writes the hashes into slots no other thread touches, so the hash list needs no lock. The
 * calling thread meanwhile reports progress and watches for cancellation. The first failure is
 * kept under a mutex and raises a stop flag that the threads check between reads. Nothing resets
 * the counter or the flags, so an object serves one run.
 */
#include "torrent/piece_hasher.h"

#include "core/utf8_path.h"
#include "torrent/read_only_file.h"

#include <libtorrent/hasher.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace relquill {

namespace {

constexpr std::size_t kReadSize = 1024 * 1024;
constexpr std::uint64_t kStretch = 8 * 1024 * 1024;

TorrentFailure failureAt(TorrentFailure::Cause cause, const std::filesystem::path& file,
                         std::error_code code = {}) {
    TorrentFailure failure;
    failure.cause = cause;
    failure.path = pathToUtf8(file);
    failure.code = code;
    return failure;
}

} // namespace

unsigned defaultHashingThreads() {
    return std::max(1u, std::thread::hardware_concurrency()) + 1;
}

// One hashing thread: its read buffer and the file it read last, kept open for the next piece.
struct PieceHasher::Worker {
    explicit Worker(PieceHasher& owner)
        : hasher(owner) {}

    PieceHasher& hasher;
    std::unique_ptr<char[]> buffer = std::make_unique<char[]>(kReadSize);
    ReadOnlyFile file;
    // No real index equals SIZE_MAX, so the first piece opens its file.
    std::size_t fileIndex = SIZE_MAX;

    // Reads one piece across as many files as it spans and stores its SHA-1; on false the slot in
    // m_hashes stays unfilled.
    bool hashPiece(std::size_t piece) {
        const std::vector<ContentFile>& files = hasher.m_files;
        std::uint64_t position = piece * hasher.m_pieceSize;
        const std::uint64_t end = std::min(position + hasher.m_pieceSize, hasher.m_total);
        // Finds the last file starting at or before the position. With starts 0, 10, 10, 30 and
        // position 10, upper_bound gives index 3, and minus 1 is 2: the empty file at index 1 is
        // passed over.
        auto index = static_cast<std::size_t>(
            std::upper_bound(hasher.m_starts.begin(), hasher.m_starts.end(), position) -
            hasher.m_starts.begin() - 1);
        lt::hasher sha1;
        while (position < end) {
            const std::uint64_t fileEnd = hasher.m_starts[index] + files[index].size;
            // Reached when the piece runs on into the next file; an empty file there has its end
            // equal to its start and is skipped the same way.
            if (position >= fileEnd) {
                ++index;
                continue;
            }
            std::error_code error;
            if (fileIndex != index) {
                file.close();
                fileIndex = index;
                if (!file.open(files[index].file, error)) {
                    // A link (never opened) or nothing where the file was: it was replaced meanwhile.
                    const bool replaced = error == std::errc::too_many_symbolic_link_levels ||
                                          error == std::errc::no_such_file_or_directory;
                    hasher.fail(replaced
                                    ? failureAt(TorrentFailure::Cause::Vanished, files[index].file)
                                    : failureAt(TorrentFailure::Cause::System, files[index].file, error));
                    return false;
                }
            }
            const auto length = static_cast<std::size_t>(std::min<std::uint64_t>({end, fileEnd}) - position);
            const long long read = file.readAt(position - hasher.m_starts[index], buffer.get(),
                                               std::min(length, kReadSize), error);
            // The length never reaches past the recorded file size, so a read of 0 means the file
            // is now shorter than when it was found.
            if (read <= 0) {
                hasher.fail(read < 0 ? failureAt(TorrentFailure::Cause::System, files[index].file, error)
                                     : failureAt(TorrentFailure::Cause::Shrank, files[index].file));
                return false;
            }
            sha1.update(buffer.get(), static_cast<int>(read));
            // A read may return less than asked; the next turn goes on from the new position.
            position += static_cast<std::uint64_t>(read);
            hasher.m_done += static_cast<std::uint64_t>(read);
            if (hasher.stopped())
                return false;
        }
        const lt::sha1_hash hash = sha1.final();
        std::copy(hash.begin(), hash.end(), hasher.m_hashes[piece].begin());
        return true;
    }
};

// Keeps a reference to the file list, which must outlive the hasher. The piece size must not be 0,
// as it is a divisor here.
PieceHasher::PieceHasher(const std::vector<ContentFile>& files, std::uint64_t pieceSize, unsigned threads)
    : m_files(files)
    , m_pieceSize(pieceSize)
    , m_threads(threads ? threads : defaultHashingThreads()) {
    for (const ContentFile& file : files) {
        m_starts.push_back(m_total);
        m_total += file.size;
    }
    // Rounds up so that a shorter last piece gets a slot: 10 bytes in pieces of 4 make (10 + 3) /
    // 4 = 3 hashes.
    m_hashes.resize(static_cast<std::size_t>((m_total + pieceSize - 1) / pieceSize));
    m_threads =
        std::min<unsigned>(m_threads, static_cast<unsigned>(std::max<std::size_t>(1, m_hashes.size())));
}

void PieceHasher::fail(TorrentFailure error) {
    std::lock_guard lock(m_errorMutex);
    // Several threads may fail at nearly the same time; the first error is kept.
    if (m_error.empty())
        m_error = std::move(error);
    m_stop = true;
}

void PieceHasher::hashPieces() {
    // Each thread takes a stretch of pieces at a time, so that its reads run on through the file as
    // the system's read-ahead expects.
    const std::size_t stretch = std::max<std::size_t>(1, kStretch / m_pieceSize);
    Worker worker(*this);
    for (std::size_t first = m_nextPiece.fetch_add(stretch); first < m_hashes.size() && !stopped();
         first = m_nextPiece.fetch_add(stretch)) {
        for (std::size_t piece = first; piece < std::min(first + stretch, m_hashes.size()); ++piece) {
            if (!worker.hashPiece(piece))
                return;
        }
    }
}

TorrentFailure firstChangedFile(const std::vector<ContentFile>& files) {
    for (const ContentFile& file : files) {
        std::error_code error;
        // symlink_status does not follow links, so a file replaced by a link counts as vanished
        // even if the target is identical.
        const auto status = std::filesystem::symlink_status(file.file, error);
        if (error || !std::filesystem::is_regular_file(status))
            return failureAt(TorrentFailure::Cause::Vanished, file.file);
        const std::uint64_t size = std::filesystem::file_size(file.file, error);
        const auto modified = std::filesystem::last_write_time(file.file, error);
        if (error || size != file.size || modified != file.modified)
            return failureAt(TorrentFailure::Cause::Changed, file.file);
    }
    return {};
}

bool PieceHasher::run(const std::function<void(std::uint64_t, std::uint64_t)>& progress,
                      const std::atomic<bool>* cancelled) {
    m_cancelRequest = cancelled;
    if (progress)
        progress(0, m_total);
    std::mutex mutex;
    std::condition_variable finished;
    unsigned running = m_threads;
    std::vector<std::jthread> threads;
    for (unsigned i = 0; i < m_threads; ++i)
        threads.emplace_back([&] {
            hashPieces();
            std::lock_guard lock(mutex);
            // Counted down under the mutex, so the waiting thread cannot miss the wake-up between
            // testing the count and going to sleep.
            --running;
            finished.notify_all();
        });
    {
        std::unique_lock lock(mutex);
        // Each timeout of 100 ms runs the body once; the last thread to finish ends the wait
        // early.
        while (!finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return running == 0; })) {
            if (cancelled && *cancelled) {
                m_cancelled = true;
                m_stop = true;
            }
            if (progress) {
                // The callback runs unlocked, so a slow one does not hold up threads that are
                // finishing.
                lock.unlock();
                progress(m_done, m_total);
                lock.lock();
            }
        }
    }
    // Joins the threads, after which m_error can be read without its mutex.
    threads.clear();
    // The threads see the cancel request themselves and may all finish before the loop above
    // notices it.
    if (cancelled && *cancelled)
        m_cancelled = true;
    if (m_cancelled || !m_error.empty())
        return false;
    if (progress)
        progress(m_total, m_total);
    m_error = firstChangedFile(m_files);
    return m_error.empty();
}

} // namespace relquill
