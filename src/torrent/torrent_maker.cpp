/*
 * Builds the .torrent bytes and the info-hash from a walked TorrentContent. makeTorrent lays the
 * files out in a libtorrent storage, has the pieces hashed by one of two routes (PieceHasher for
 * version 1, libtorrent itself for the hybrid form), then generates and encodes the metadata. Both
 * routes fill the same create_torrent and report a failure or a cancel through `made`. Whatever
 * belongs to the info dictionary must be in place before it is encoded for the info-hash.
 */
#include "torrent/torrent_maker.h"

#include "relquill/build_config.h"
#include "torrent/piece_hasher.h"

#include <libtorrent/bencode.hpp>
#include <libtorrent/create_torrent.hpp>
#include <libtorrent/file_storage.hpp>
#include <libtorrent/hasher.hpp>
#include <libtorrent/settings_pack.hpp>

#include <exception>
#include <iterator>
#include <thread>

namespace relquill {

namespace {

// A folder's files are stored under the torrent's name, so "Subs/rus.srt" in "Film" becomes
// "Film/Subs/rus.srt"; a single file is stored by its name alone. The order of content.files is
// kept, because PieceHasher is given that same list and its pieces have to line up with this
// layout.
lt::file_storage fileStorage(const TorrentContent& content) {
    lt::file_storage storage;
    for (const ContentFile& file : content.files)
        storage.add_file(content.singleFile ? content.name : content.name + "/" + file.path,
                         static_cast<std::int64_t>(file.size));
    storage.set_name(content.name);
    return storage;
}

TorrentFailure libraryFailure(const TorrentContent& content, std::string message) {
    TorrentFailure failure;
    failure.cause = TorrentFailure::Cause::Library;
    failure.path = content.name;
    failure.detail = std::move(message);
    return failure;
}

// Writes the high half of each byte first: 0xAF gives "af", and the 20 bytes of a SHA-1 give 40
// digits.
std::string hexOf(const lt::sha1_hash& hash) {
    constexpr const char* kDigits = "0123456789abcdef";
    std::string hex;
    for (const char byte : hash) {
        hex += kDigits[(static_cast<unsigned char>(byte) >> 4) & 0xF];
        hex += kDigits[static_cast<unsigned char>(byte) & 0xF];
    }
    return hex;
}

// Version 1 hashes: the program's own hasher, on every core, cancellable.
bool setV1Hashes(lt::create_torrent& torrent, const TorrentContent& content, const TorrentOptions& options,
                 const TorrentProgress& progress, const std::atomic<bool>* cancelled, MadeTorrent& made) {
    PieceHasher hasher(content.files, options.pieceSize, options.threads);
    if (!hasher.run(progress, cancelled)) {
        made.error = hasher.error();
        made.cancelled = hasher.wasCancelled();
        return false;
    }
    const auto& hashes = hasher.hashes();
    // The hasher and libtorrent each work out the number of pieces on their own. They must agree
    // before the loop below, which sets one hash per index and would otherwise leave pieces
    // without a hash or run past the last one.
    if (static_cast<int>(hashes.size()) != torrent.num_pieces()) {
        made.error = libraryFailure(content, "the pieces do not match the files");
        return false;
    }
    for (std::size_t i = 0; i < hashes.size(); ++i)
        torrent.set_hash(lt::piece_index_t(static_cast<int>(i)), lt::sha1_hash(hashes[i].data()));
    return true;
}

// Thrown from libtorrent's progress callback to end its hashing: the one way it offers to stop. The
// pieces under way are finished and dropped on the way out.
struct HashingStopped {};

// Version 1 and 2 hashes at once (pad files between the files, a hash tree a file): libtorrent's own
// hashing, on as many threads as there are cores; `cancelled` stops it after the piece under way.
bool setHybridHashes(lt::create_torrent& torrent, const TorrentContent& content,
                     const TorrentOptions& options, const TorrentProgress& progress,
                     const std::atomic<bool>* cancelled, MadeTorrent& made) {
    const auto stopped = [cancelled] { return cancelled && cancelled->load(); };
    // The callback below first runs once a piece is hashed, so a job cancelled beforehand has to
    // be caught here.
    if (stopped()) {
        made.cancelled = true;
        return false;
    }
    const unsigned threads = options.threads ? options.threads : defaultHashingThreads();
    lt::settings_pack settings;
    settings.set_int(lt::settings_pack::hashing_threads, static_cast<int>(threads));
    settings.set_int(lt::settings_pack::aio_threads, static_cast<int>(threads));
    const std::uint64_t total = static_cast<std::uint64_t>(torrent.files().total_size());
    std::uint64_t pieces = 0;
    if (progress)
        progress(0, total);
    // libtorrent joins this folder with the stored paths, which for a folder already start with
    // its name. For "/data/Film" the base is therefore "/data", giving "/data/Film/a.mkv"; the
    // folder itself would double the name.
    const auto folder = content.singleFile ? content.base : content.base.parent_path();
    const std::u8string base = folder.u8string();
    lt::error_code error;
    try {
        lt::set_piece_hashes(
            torrent, std::string(base.begin(), base.end()), settings,
            [&](lt::piece_index_t) {
                if (stopped())
                    throw HashingStopped{};
                // Counts whole pieces, and the last one may be shorter, hence the cap: with 4 MiB
                // pieces and a total of 10 MiB the steps are 4, 8 and 10, not 12.
                if (progress)
                    progress(std::min(total, ++pieces * options.pieceSize), total);
            },
            error);
    } catch (const HashingStopped&) {
        made.cancelled = true;
        return false;
    }
    if (error) {
        // A file that cannot be read is the system's cause, and is worded as such.
        const bool system = error.category() == boost::system::system_category() ||
                            error.category() == boost::system::generic_category();
        made.error = libraryFailure(content, error.message());
        // Only the cause and the code are replaced; the path stays the torrent's name, as set by
        // libraryFailure.
        if (system) {
            made.error.cause = TorrentFailure::Cause::System;
            made.error.code = std::error_code(error.value(), std::generic_category());
        }
        return false;
    }
    // The hashes count only if the files are still as the walk found them, so this check has to
    // follow the hashing.
    made.error = firstChangedFile(content.files);
    return made.error.empty();
}

} // namespace

MadeTorrent makeTorrent(const TorrentContent& content, const TorrentOptions& options,
                        const TorrentProgress& progress, const std::atomic<bool>* cancelled) {
    MadeTorrent made;
    try {
        lt::file_storage storage = fileStorage(content);
        // Without flags libtorrent makes the hybrid form; v1_only leaves out the version 2 hashes
        // and file trees.
        lt::create_torrent torrent(storage, static_cast<int>(options.pieceSize),
                                   options.hybrid ? lt::create_flags_t{} : lt::create_torrent::v1_only);
        // The private flag is part of the info dictionary and so of the info-hash; it has to be
        // set before generate().
        torrent.set_priv(true);
        if (!options.announce.empty())
            torrent.add_tracker(options.announce);
        torrent.set_creator((std::string("relquill ") + build::kVersion).c_str());
        const bool hashed = options.hybrid
                                ? setHybridHashes(torrent, content, options, progress, cancelled, made)
                                : setV1Hashes(torrent, content, options, progress, cancelled, made);
        // `made` already tells of the error or the cancel, and its bytes and infoHash are still
        // empty.
        if (!hashed)
            return made;
        lt::entry metadata = torrent.generate();
        // The tag goes inside "info", so the same files with another source get another info-hash.
        // Adding it after the hash below is taken would make infoHash disagree with the bytes.
        if (!options.source.empty())
            metadata["info"]["source"] = options.source;
        // The version 1 info-hash is the SHA-1 of the bencoded info dictionary alone, in hybrid
        // torrents too.
        std::string info;
        lt::bencode(std::back_inserter(info), metadata["info"]);
        made.infoHash = hexOf(lt::hasher(info).final());
        lt::bencode(std::back_inserter(made.bytes), metadata);
    } catch (const std::exception& failure) {
        // libtorrent's messages name files, never the tracker.
        made = MadeTorrent{};
        // `made` was reset first, so an exception late in the encoding leaves no info-hash or
        // partial bytes beside the error.
        made.error = libraryFailure(content, failure.what());
    }
    return made;
}

} // namespace relquill
