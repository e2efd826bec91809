#include "core/cp1251.h"
#include "test_folder.h"
#include "torrent/announce_address.h"
#include "torrent/hashing_progress.h"
#include "torrent/piece_size.h"
#include "torrent/torrent_content.h"
#include "torrent/torrent_template.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace relquill {
namespace {

TEST(PieceSize, AboutOneToTwoThousandPiecesWithinTheLimits) {
    constexpr std::uint64_t kGiB = 1024 * kMiB;
    const struct {
        std::uint64_t total;
        PieceLimits limits;
        std::uint64_t piece;
    } cases[] = {
        {1, {}, 256 * kKiB},
        {700 * kMiB, {}, 512 * kKiB}, // 1 400 pieces
        {1 * kGiB, {}, 1 * kMiB},     // 2 048 at 512 KiB is too many: 1 024
        {4 * kGiB + 1, {}, 4 * kMiB}, // 1 025 pieces
        {50 * kGiB, {}, 16 * kMiB},   // 3 200 pieces: the usual maximum holds
        {200 * kGiB, {}, 16 * kMiB},
        {1 * kGiB, {2 * kMiB, 16 * kMiB}, 2 * kMiB},
        {50 * kGiB, {256 * kKiB, 4 * kMiB}, 4 * kMiB},
        {2000 * 256 * kKiB, {}, 256 * kKiB}, // exactly 2 000
        {2000 * 256 * kKiB + 1, {}, 512 * kKiB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        EXPECT_EQ(choosePieceSize(c.total, c.limits), c.piece);
    }
}

TEST(PieceSize, AMembersSizeIsAPowerOfTwoFrom16KiBTo256MiB) {
    for (const std::uint64_t size : {16 * kKiB, 256 * kKiB, 16 * kMiB, 256 * kMiB})
        EXPECT_TRUE(isValidPieceSize(size)) << size;
    for (const std::uint64_t size : {std::uint64_t{0}, 8 * kKiB, 300 * kKiB, 512 * kMiB, 3 * kMiB})
        EXPECT_FALSE(isValidPieceSize(size)) << size;
}

TEST(PieceSize, ASectionNarrowsTheLimitsWithPieceMinAndPieceMax) {
    test::TempFolder folder;
    const auto catalogue = folder.file("conf.ini");
    test::writeBytes(catalogue, utf8ToCp1251("[Фильмы]\nDir=films\nPieceMin=1024\nPieceMax=4096\n"
                                             "[Музыка]\nPieceMax=3000\n"
                                             "[Игры]\nPieceMin=100\nPieceMax=99999999\n"
                                             "[Программы]\nPieceMin=8192\nPieceMax=512\n"
                                             "[Книги]\nPieceMin=много\nPieceMax=-5\n"));
    const struct {
        const char* section;
        PieceLimits limits;
    } cases[] = {
        {"Фильмы", {1 * kMiB, 4 * kMiB}},
        {"Музыка", {256 * kKiB, 2 * kMiB}}, // rounded down to a power of two
        {"Игры", {256 * kKiB, 16 * kMiB}},  // never beyond the usual limits
        {"Программы", {}},                  // crossed: the usual ones
        {"Книги", {}},                      // not numbers
        {"Нет такого", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        EXPECT_EQ(sectionPieceLimits(catalogue, c.section), c.limits);
    }
}

TEST(LeaveOut, JunkNamesMatchWithoutRegardToCase) {
    const struct {
        const char* name;
        bool leftOut;
    } cases[] = {
        {"Thumbs.db", true},     {"thumbs.DB", true},        {"desktop.ini", true},
        {".DS_Store", true},     {".hidden", true},          {"film.mkv.part", true},
        {"film.mkv.PART", true}, {"серия.!qB", true},        {"film.mkv", false},
        {"part", false},         {"Thumbs.db.mkv", false},   {"a.partial", false},
        {"Фильм.mkv", false},    {"desktop.ini.txt", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchesLeaveOut(c.name, kDefaultLeaveOut), c.leftOut) << c.name;
    EXPECT_EQ(leaveOutPatterns(" Thumbs.db ; *.part;;\t*.!qB "),
              (std::vector<std::string>{"Thumbs.db", "*.part", "*.!qB"}));
    EXPECT_TRUE(leaveOutPatterns("").empty());
}

TEST(TorrentContent, AFolderGivesItsFilesInTorrentOrderAndSaysWhatWasLeftOut) {
    test::ReleaseFolder release;
    const TorrentContent content = findTorrentContent(release.folder);
    ASSERT_EQ(content.error, "");
    EXPECT_EQ(content.name, "Фильм (2008)");
    EXPECT_FALSE(content.singleFile);
    std::vector<std::string> paths;
    for (const ContentFile& file : content.files)
        paths.push_back(file.path);
    // Byte order of UTF-8, folder by folder: Latin before Cyrillic, "Субтитры/…" among the С's.
    EXPECT_EQ(paths, (std::vector<std::string>{"Обложка.jpg", "Субтитры/eng.srt", "Субтитры/рус.srt",
                                               "Фильм.mkv", "пусто.txt"}));
    EXPECT_EQ(content.totalSize, 100u * 1024 + 7 + 5000 + 40 * 1024 + 1);

    std::vector<std::pair<std::string, LeftOut::Reason>> leftOut;
    for (const LeftOut& left : content.leftOut)
        leftOut.emplace_back(left.path, left.reason);
    std::sort(leftOut.begin(), leftOut.end());
    using enum LeftOut::Reason;
    EXPECT_EQ(leftOut, (std::vector<std::pair<std::string, LeftOut::Reason>>{
                           {".DS_Store", Junk},
                           {".git", Junk},
                           {".скрытый", Junk},
                           {"Thumbs.db", Junk},
                           {"desktop.ini", Junk},
                           {"Субтитры/THUMBS.DB", Junk},
                           {"Субтитры/папка", SymbolicLink},
                           {"Фильм.mkv.part", Junk},
                           {"серия.!qB", Junk},
                           {"ссылка.txt", SymbolicLink},
                       }));
}

TEST(TorrentContent, WithoutLeaveOutPatternsOnlyLinksStayOut) {
    test::ReleaseFolder release;
    const TorrentContent content = findTorrentContent(release.folder, {});
    ASSERT_EQ(content.error, "");
    EXPECT_EQ(content.leftOut.size(), 2u);
    EXPECT_EQ(content.files.size(), 5u + 8u);
}

TEST(TorrentContent, NothingToShareIsAnErrorNamingThePath) {
    test::TempFolder temp;
    namespace fs = std::filesystem;
    fs::create_directories(temp.file("пустая"));
    test::writeBytes(temp.file("мусор") / "Thumbs.db", "x");
    test::writeBytes(temp.file("нули") / "a", "");
    test::writeBytes(temp.file("нули") / "b" / "c", "");
    test::writeBytes(temp.file("один.mkv"), "1");
    fs::create_symlink(temp.file("один.mkv"), temp.file("ссылка"));
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"нет такого", "no such file or folder"},
        {"пустая", "the folder holds no file to share"},
        {"мусор", "the folder holds no file to share"},
        {"нули", "every file is empty"},
        {"ссылка", "a symbolic link"},
    };
    for (const auto& c : cases) {
        const TorrentContent content = findTorrentContent(temp.file(c.name));
        EXPECT_NE(content.error.find(c.name), std::string::npos) << content.error;
        EXPECT_NE(content.error.find(c.reason), std::string::npos) << content.error;
    }
    const TorrentContent single = findTorrentContent(temp.file("один.mkv"));
    EXPECT_EQ(single.error, "");
    EXPECT_TRUE(single.singleFile);
    EXPECT_EQ(single.name, "один.mkv");
    ASSERT_EQ(single.files.size(), 1u);
    EXPECT_EQ(single.files[0].path, "");
}

TEST(AnnounceAddress, HttpHttpsOrUdpWithSomethingAfterAndNoBlanks) {
    const struct {
        const char* address;
        bool valid;
    } cases[] = {
        {"https://t.example/ann?key=1", true},
        {"HTTP://t.example/announce", true},
        {"udp://t.example:80", true},
        {"https://", false},
        {"ftp://t.example/", false},
        {"t.example/announce", false},
        {"https://t.example/a b", false},
        {"https://t.example/\n", false},
        {"", false},
        {" https://t.example/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isAnnounceAddress(c.address), c.valid) << c.address;
}

TEST(HashingProgress, SpeedAndTimeLeftOnceSomethingWasHashed) {
    const struct {
        std::uint64_t done, total;
        double seconds;
        int percent;
        std::string text;
    } cases[] = {
        {0, 100 * kMiB, 0.5, 0, ""},
        {50 * kMiB, 100 * kMiB, 0.0, 50, ""},
        {50 * kMiB, 100 * kMiB, 2.0, 50, "25.0 МБ/с, осталось 0:02"},
        {1 * kMiB, 3601 * kMiB, 1.0, 0, "1.0 МБ/с, осталось 1:00:00"},
        {100 * kMiB, 100 * kMiB, 4.0, 100, "25.0 МБ/с, осталось 0:00"},
        {0, 0, 1.0, 100, ""},
    };
    for (const auto& c : cases) {
        const HashingProgress progress = hashingProgress(c.done, c.total, c.seconds);
        EXPECT_EQ(progress.percent, c.percent) << c.done;
        EXPECT_EQ(hashingProgressText(progress), c.text) << c.done;
    }
}

TEST(TorrentTemplate, FillsSizeFilesListAndInfoHash) {
    test::ReleaseFolder release;
    const TorrentContent folder = findTorrentContent(release.folder);
    const TorrentContent single = findTorrentContent(release.folder / "Обложка.jpg");
    const std::string hash = "5b1abd82007ab94f513b561a600a0cfc8a04362f";
    const struct {
        const TorrentContent& content;
        const char* torrentTemplate;
        const char* value;
    } cases[] = {
        {folder, "%size%", "144.89 KB"},
        {folder, "[b]Файлов:[/b] %FILES%/r/nХеш: %InfoHash%",
         "[b]Файлов:[/b] 5\r\nХеш: 5B1ABD82007AB94F513B561A600A0CFC8A04362F"},
        {folder, "%list%",
         "Обложка.jpg (4.88 KB)\r\nСубтитры/eng.srt (1 B)\r\nСубтитры/рус.srt (40 KB)\r\n"
         "Фильм.mkv (100.01 KB)\r\nпусто.txt (0 B)"},
        {single, "%list% — %files%", "Обложка.jpg (4.88 KB) — 1"},
        {single, "100%% %unknown% 50% %size", "100% %unknown% 50% %size"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(expandTorrentTemplate(c.torrentTemplate, c.content, hash), c.value) << c.torrentTemplate;
}

} // namespace
} // namespace relquill
