// Torrents made by relquill, read back and every piece checked by the tests' own bencode reader and
// SHA-1 (not by the library that made them).
#include "bencode_reader.h"
#include "file_gate.h"
#include "test_folder.h"
#include "torrent/piece_hasher.h"
#include "torrent/torrent_maker.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace relquill {
namespace {

namespace fs = std::filesystem;
using test::Bencoded;

// Pad entries are filler that aligns the next file to a piece boundary, as hybrid torrents need.
// They match no file on disk, so they are dropped before the paths are compared.
std::vector<std::string> sharedPaths(const Bencoded& info) {
    std::vector<std::string> paths;
    for (const test::ListedFile& file : test::listedFiles(info))
        if (!file.pad)
            paths.push_back(file.path);
    return paths;
}

// The thread counts differ from row to row, 0 included, because the result must not depend on how
// the work is shared out. The film alone has 102 407 bytes: six full pieces of 16 KiB and a last
// one of 4 103, so the short final piece is covered too.
TEST(TorrentMaker, EveryPieceOfAFolderOrAFileMatchesWhatIsOnDisk) {
    test::ReleaseFolder release;
    const struct {
        const char* what;
        bool single;
        bool hybrid;
        unsigned threads;
    } cases[] = {
        {"folder, version 1", false, false, 3},
        {"folder, hybrid", false, true, 2},
        {"file, version 1", true, false, 0},
        {"file, hybrid", true, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = c.single ? release.folder / "Фильм.mkv" : release.folder;
        const TorrentContent content = findTorrentContent(path);
        ASSERT_TRUE(content.error.empty()) << torrentFailureText(content.error);
        TorrentOptions options;
        options.pieceSize = 16 * 1024; // files cross piece boundaries
        options.announce = "http://tracker.example/announce.php?uk=ключ";
        options.source = "Tarnhall";
        options.hybrid = c.hybrid;
        options.threads = c.threads;
        const MadeTorrent made = makeTorrent(content, options);
        ASSERT_TRUE(made.error.empty()) << torrentFailureText(made.error);

        const Bencoded torrent = test::decodeBencode(made.bytes);
        const Bencoded& info = torrent.at("info");
        EXPECT_EQ(test::verifyPieces(info, path), "");
        // The hash is taken over the info dictionary exactly as it stands in the torrent. Encoding
        // it again could hide a difference in the order of keys. Hybrid torrents are held to the
        // same SHA-1 hash here.
        EXPECT_EQ(made.infoHash, test::hex(test::sha1(info.raw)));
        EXPECT_EQ(torrent.at("announce").text, options.announce);
        EXPECT_EQ(info.at("private").integer, 1);
        EXPECT_EQ(info.at("source").text, "Tarnhall");
        EXPECT_EQ(info.at("piece length").integer, 16 * 1024);
        EXPECT_EQ(info.at("name").text, c.single ? "Фильм.mkv" : "Фильм (2008)");
        // Only a hybrid torrent carries this key; in a version 1 torrent it must be absent, not
        // merely zero.
        EXPECT_EQ(info.find("meta version") != nullptr, c.hybrid);
        if (!c.single) {
            EXPECT_EQ(sharedPaths(info),
                      (std::vector<std::string>{"Обложка.jpg", "Субтитры/eng.srt", "Субтитры/рус.srt",
                                                "Фильм.mkv", "пусто.txt"}));
        }
        EXPECT_EQ(made.bytes.find("secret"), std::string::npos) << "a linked file went in";
    }
}

// The keys themselves must be missing, since an empty text would still be read as a value. At 256
// KiB the whole folder fits into one short piece, so the check also covers a torrent with a single
// piece.
TEST(TorrentMaker, WithoutAnAnnounceAddressOrSourceTheTorrentHasNone) {
    test::ReleaseFolder release;
    const TorrentContent content = findTorrentContent(release.folder);
    TorrentOptions options;
    options.pieceSize = 256 * 1024;
    const MadeTorrent made = makeTorrent(content, options);
    ASSERT_TRUE(made.error.empty()) << torrentFailureText(made.error);
    const Bencoded torrent = test::decodeBencode(made.bytes);
    EXPECT_EQ(torrent.find("announce"), nullptr);
    EXPECT_EQ(torrent.at("info").find("source"), nullptr);
    EXPECT_EQ(test::verifyPieces(torrent.at("info"), release.folder), "");
}

// The walk has already recorded the file's size when the first progress report changes it on disk,
// so the hashing has to compare what it meets with what was recorded. A torrent built from the
// mixture would match neither state of the file.
TEST(TorrentMaker, AFileThatChangesWhileItIsHashedFailsNamingIt) {
    const struct {
        const char* what;
        void (*change)(const fs::path&);
        const char* reason;
    } cases[] = {
        {"vanishes", [](const fs::path& file) { fs::remove(file); }, "файл пропал или заменён"},
        {"shrinks", [](const fs::path& file) { fs::resize_file(file, 10); }, "файл стал короче"},
        {"grows", [](const fs::path& file) { fs::resize_file(file, 200 * 1024); }, "файл изменился"},
        {"becomes a link",
         [](const fs::path& file) {
             // The path exists again as a link, so testing for existence is not enough. The link
             // must not be followed, or a file from outside the folder would be hashed.
             fs::remove(file);
             fs::create_symlink("/etc/hostname", file);
         },
         "файл пропал или заменён"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::ReleaseFolder release;
        const fs::path changed = release.folder / "Фильм.mkv";
        const TorrentContent content = findTorrentContent(release.folder);
        TorrentOptions options;
        options.pieceSize = 16 * 1024;
        options.announce = "http://tracker.example/announce?uk=SECRETKEY";
        bool once = false;
        const MadeTorrent made = makeTorrent(content, options, [&](std::uint64_t, std::uint64_t) {
            // The change is made at the first report only; the later reports leave the file alone.
            if (!std::exchange(once, true))
                c.change(changed);
        });
        // A failure leaves no bytes and is not reported as a cancellation, so a caller can tell
        // the two apart by made.cancelled and made.error.
        EXPECT_TRUE(made.bytes.empty());
        EXPECT_FALSE(made.cancelled);
        const std::string text = torrentFailureText(made.error);
        EXPECT_NE(text.find("Фильм.mkv"), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        // The announce address carries a member's key, and error texts get shown, so the key must
        // not appear in them.
        EXPECT_EQ(text.find("SECRETKEY"), std::string::npos);
    }
}

TEST(TorrentMaker, AnUnreadableFileFailsNamingIt) {
    test::ReleaseFolder release;
    const fs::path locked = release.folder / "Обложка.jpg";
    // Taking the permissions away leaves the name and size visible through the folder, so the file
    // can still be listed and the trouble comes when its contents are opened.
    fs::permissions(locked, fs::perms::none);
    std::ifstream probe(locked);
    if (probe)
        GTEST_SKIP() << "this user reads files without permission (root)";
    const TorrentContent content = findTorrentContent(release.folder);
    TorrentOptions options;
    options.pieceSize = 16 * 1024;
    const MadeTorrent made = makeTorrent(content, options);
    EXPECT_TRUE(made.bytes.empty());
    EXPECT_EQ(made.error.code, std::errc::permission_denied);
    const std::string text = torrentFailureText(made.error);
    EXPECT_NE(text.find("Обложка.jpg: нет доступа"), std::string::npos) << text;
}

// Stopped while the hashing is held at a gate, before the first piece is done: the hashing goes no
// further, and neither a torrent nor an error comes out.
TEST(TorrentMaker, CancellingStopsWithoutATorrent) {
    test::TempFolder temp;
    const fs::path big = temp.file("big.bin");
    test::writeBytes(big, test::patterned(8 * 1024 * 1024, 5));
    const TorrentContent content = findTorrentContent(big);
    // Called about ten times a second while the work runs: stops it once a reader waits at the gate.
    const auto stopAtTheGate = [](test::FileGate& gate, std::atomic<bool>& cancelled) {
        return [&gate, &cancelled](std::uint64_t, std::uint64_t) {
            if (!cancelled && gate.someoneWaits()) {
                cancelled = true;
                gate.open();
            }
        };
    };

    PieceHasher hasher(content.files, 16 * 1024, 1);
    std::atomic<bool> hasherCancelled{false};
    {
        // The gate lives in its own block because a write lease is granted only while nobody else
        // has the file open. A first gate still holding its descriptor would make the second one
        // further down fail.
        test::FileGate gate(big);
        EXPECT_FALSE(hasher.run(stopAtTheGate(gate, hasherCancelled), &hasherCancelled));
    }
    EXPECT_TRUE(hasherCancelled);
    EXPECT_TRUE(hasher.wasCancelled());
    EXPECT_TRUE(hasher.error().empty()) << torrentFailureText(hasher.error());
    // The slot of a piece that was not hashed keeps its initial value. With 512 pieces and the
    // stop at the very start, the last slot must still be untouched.
    EXPECT_TRUE(hasher.hashes().back() == PieceHasher::Sha1{}) << "the last piece was hashed all the same";

    TorrentOptions options;
    options.pieceSize = 16 * 1024;
    options.threads = 2;
    std::atomic<bool> cancelled{false};
    MadeTorrent made;
    {
        test::FileGate gate(big);
        // The same stop through makeTorrent, now with two threads: the cancellation has to pass
        // from the hasher up into the result, again without an error.
        made = makeTorrent(content, options, stopAtTheGate(gate, cancelled), &cancelled);
    }
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(made.cancelled);
    EXPECT_TRUE(made.bytes.empty());
    EXPECT_TRUE(made.error.empty()) << torrentFailureText(made.error);
}

// A hybrid torrent is hashed by libtorrent, which can be ended only from its progress callback: a stop
// asked after the first piece ends it at the next one, before it has read the rest. Stopped before it
// starts, it reads nothing.
TEST(TorrentMaker, AHybridTorrentStopsAtItsNextPiece) {
    test::TempFolder temp;
    const fs::path big = temp.file("big.bin");
    test::writeBytes(big, test::patterned(4 * 1024 * 1024, 7));
    const TorrentContent content = findTorrentContent(big);
    TorrentOptions options;
    options.pieceSize = 16 * 1024; // 256 pieces
    options.hybrid = true;
    options.threads = 1;
    // The second round begins with the flag already set, which has to be noticed before the first
    // report.
    for (const bool beforeStart : {false, true}) {
        SCOPED_TRACE(beforeStart ? "stopped before it starts" : "stopped after the first piece");
        std::atomic<bool> cancelled{beforeStart};
        std::vector<std::uint64_t> seen;
        const MadeTorrent made = makeTorrent(
            content, options,
            [&](std::uint64_t done, std::uint64_t) {
                seen.push_back(done);
                if (done > 0)
                    cancelled = true;
            },
            &cancelled);
        EXPECT_TRUE(made.cancelled);
        EXPECT_TRUE(made.bytes.empty());
        EXPECT_TRUE(made.error.empty()) << torrentFailureText(made.error);
        // The report of 0 does not ask for a stop, the one at 16 KiB does, and no report for 32
        // KiB may follow. Stopped beforehand, not even the report of 0 is made.
        const std::vector<std::uint64_t> expected =
            beforeStart ? std::vector<std::uint64_t>{} : std::vector<std::uint64_t>{0, 16 * 1024};
        EXPECT_EQ(seen, expected);
    }
    const MadeTorrent whole = makeTorrent(content, options); // and the next one is whole
    EXPECT_TRUE(whole.error.empty()) << torrentFailureText(whole.error);
    EXPECT_EQ(test::verifyPieces(test::decodeBencode(whole.bytes).at("info"), big), "");
}

// Two threads finish pieces in no fixed order, yet the reported amount must not go backwards. It
// starts at 0 and ends at exactly the total, which a progress bar relies on to reach its end.
TEST(PieceHasher, ReportsProgressFromNothingToEverything) {
    test::ReleaseFolder release;
    const TorrentContent content = findTorrentContent(release.folder);
    PieceHasher hasher(content.files, 16 * 1024, 2);
    std::vector<std::uint64_t> seen;
    ASSERT_TRUE(hasher.run([&](std::uint64_t done, std::uint64_t total) {
        EXPECT_EQ(total, content.totalSize);
        // The list has no lock, so the reports must come one at a time and not from both threads
        // at once.
        seen.push_back(done);
    }));
    // Stops the test here if reports are missing, because front() and back() on an empty vector
    // are undefined.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front(), 0u);
    EXPECT_EQ(seen.back(), content.totalSize);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

} // namespace
} // namespace relquill
