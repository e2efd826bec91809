/*
 * Checks the decisions taken before a torrent is hashed: how large a piece is, which files of a
 * folder go in, and which names, links and sparse files are refused, together with the texts shown
 * to the member. Most tests walk a table of cases with EXPECT, so one wrong row does not hide the
 * rows after it. The content tests build real files in a temporary folder, hand the path to
 * findTorrentContent and read back either its lists or the text of its error. The template test
 * feeds the result of such a walk into expandTorrentTemplate, so a fault in the walk shows up
 * there too.
 */
#include "core/cp1251.h"
#include "core/file_io.h"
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

// The piece doubles from the lower limit until the total makes at most 2 000 pieces or the upper
// limit is reached. For 700 MiB, 256 KiB would give 2 800 pieces, so 512 KiB is taken. The limits
// win over the count: 1 GiB with a minimum of 2 MiB gets only 512 pieces, and 200 GiB at 16 MiB
// gets 12 800. A last, partly filled piece counts as a whole one, which is why one byte past 2 000
// pieces doubles the size.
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

// Both ends of the range are allowed. 8 KiB and 512 MiB are powers of two just outside it, while
// 300 KiB and 3 MiB lie inside but are not powers of two. Zero has a row of its own because the
// usual bit test, size & (size - 1), would let it through.
TEST(PieceSize, AMembersSizeIsAPowerOfTwoFrom16KiBTo256MiB) {
    for (const std::uint64_t size : {16 * kKiB, 256 * kKiB, 16 * kMiB, 256 * kMiB})
        EXPECT_TRUE(isValidPieceSize(size)) << size;
    for (const std::uint64_t size : {std::uint64_t{0}, 8 * kKiB, 300 * kKiB, 512 * kMiB, 3 * kMiB})
        EXPECT_FALSE(isValidPieceSize(size)) << size;
}

// PieceMin and PieceMax are counted in KiB, so 1024 becomes 1 MiB. A limit that is absent or
// unreadable keeps its default, and the two are judged together at the end: 8192 above 512 drops
// both instead of keeping one of them.
TEST(PieceSize, ASectionNarrowsTheLimitsWithPieceMinAndPieceMax) {
    test::TempFolder folder;
    const auto catalogue = folder.file("conf.ini");
    // The catalogue is stored in CP1251 while the sections are asked for in UTF-8, so a lookup
    // that compared raw bytes would find none of them and return the defaults throughout.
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
    // 3000 KiB falls to 2048 KiB, which is 2 MiB. 100 is raised to 256 KiB and 99999999 is cut to
    // 16 MiB, so a section can narrow the usual range but not widen it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        EXPECT_EQ(sectionPieceLimits(catalogue, c.section), c.limits);
    }
}

// A pattern has to cover the whole name: "Thumbs.db.mkv" and "a.partial" stay in although they
// contain a junk name or ending, and "part" stays in because it has no dot before it.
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
    // The member's own patterns are the shell's, with a backslash a plain character of a name.
    const std::vector<std::string> own{"sample[0-9].mkv", "a\\b.*"};
    EXPECT_TRUE(matchesLeaveOut("SAMPLE1.mkv", own));
    EXPECT_FALSE(matchesLeaveOut("samplex.mkv", own));
    EXPECT_TRUE(matchesLeaveOut("a\\b.txt", own));
    // If the backslash escaped the next character, as it does by default in shell patterns, \b
    // would mean a plain b and this answer and the one before it would swap.
    EXPECT_FALSE(matchesLeaveOut("ab.txt", own));
    // Patterns are split at semicolons, spaces and tabs around them are trimmed, and the empty
    // piece between two semicolons is dropped rather than kept as a pattern.
    EXPECT_EQ(leaveOutPatterns(" Thumbs.db ; *.part;;\t*.!qB "),
              (std::vector<std::string>{"Thumbs.db", "*.part", "*.!qB"}));
    EXPECT_TRUE(leaveOutPatterns("").empty());
}

// The order of the files matters beyond looks: pieces are cut from the files laid end to end, so
// another order would give other hashes.
TEST(TorrentContent, AFolderGivesItsFilesInTorrentOrderAndSaysWhatWasLeftOut) {
    test::ReleaseFolder release;
    const TorrentContent content = findTorrentContent(release.folder);
    ASSERT_TRUE(content.error.empty()) << torrentFailureText(content.error);
    EXPECT_EQ(content.name, "Фильм (2008)");
    EXPECT_FALSE(content.singleFile);
    std::vector<std::string> paths;
    for (const ContentFile& file : content.files)
        paths.push_back(file.path);
    // Byte order of UTF-8, folder by folder: Latin before Cyrillic, "Субтитры/…" among the С's.
    EXPECT_EQ(paths, (std::vector<std::string>{"Обложка.jpg", "Субтитры/eng.srt", "Субтитры/рус.srt",
                                               "Фильм.mkv", "пусто.txt"}));
    // The sum is 148 368 bytes. The empty file adds nothing to it but is still listed.
    EXPECT_EQ(content.totalSize, 100u * 1024 + 7 + 5000 + 40 * 1024 + 1);

    std::vector<std::pair<std::string, LeftOut::Reason>> leftOut;
    for (const LeftOut& left : content.leftOut)
        leftOut.emplace_back(left.path, left.reason);
    // Sorted here because only the set of entries left out is checked, not the order in which the
    // walk met them.
    std::sort(leftOut.begin(), leftOut.end());
    using enum LeftOut::Reason;
    // A folder that stays out is named once and not entered: ".git" is here without ".git/config",
    // and the linked folder without the file it leads to.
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

// An empty pattern list switches the junk rules off, hidden names included. The 8 extra files are
// the seven junk names and ".git/config", since ".git" is now entered like an ordinary folder.
// Links do not depend on the patterns.
TEST(TorrentContent, WithoutLeaveOutPatternsOnlyLinksStayOut) {
    test::ReleaseFolder release;
    const TorrentContent content = findTorrentContent(release.folder, {});
    ASSERT_TRUE(content.error.empty()) << torrentFailureText(content.error);
    EXPECT_EQ(content.leftOut.size(), 2u);
    EXPECT_EQ(content.files.size(), 5u + 8u);
}

TEST(TorrentContent, NothingToShareIsAnErrorNamingThePath) {
    test::TempFolder temp;
    namespace fs = std::filesystem;
    fs::create_directories(temp.file("пустая"));
    test::writeBytes(temp.file("мусор") / "Thumbs.db", "x");
    test::writeBytes(temp.file("нули") / "a", "");
    // An empty file in a subfolder as well, so the refusal has to come from the total of the whole
    // tree and not from the top level alone.
    test::writeBytes(temp.file("нули") / "b" / "c", "");
    test::writeBytes(temp.file("один.mkv"), "1");
    fs::create_symlink(temp.file("один.mkv"), temp.file("ссылка"));
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"нет такого", "нет такого файла или папки"},
        {"пустая", "в папке нет файлов для раздачи"},
        {"мусор", "в папке нет файлов для раздачи"},
        {"нули", "все файлы пустые"},
        {"ссылка", "символьная ссылка"},
    };
    // A link is refused even when it is the dropped path itself. Its target here is the very file
    // that is accepted on its own below.
    for (const auto& c : cases) {
        const std::string text = torrentFailureText(findTorrentContent(temp.file(c.name)).error);
        EXPECT_NE(text.find(c.name), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }
    const TorrentContent single = findTorrentContent(temp.file("один.mkv"));
    EXPECT_TRUE(single.error.empty());
    EXPECT_TRUE(single.singleFile);
    EXPECT_EQ(single.name, "один.mkv");
    ASSERT_EQ(single.files.size(), 1u);
    // A single file has its name in content.name and an empty path, so code that prints paths must
    // fall back on the name.
    EXPECT_EQ(single.files[0].path, "");
}

// A name another program would split, show as something else or not read at all never goes into the
// torrent as it is: the walk stops, naming the file as a terminal can show it.
TEST(TorrentContent, NamesWithLineBreaksControlsOrStrayBytesAreRefusedNamingThem) {
    test::TempFolder temp;
    namespace fs = std::filesystem;
    // The bad name may belong to the dropped path, to a folder inside it or to a file, and it is
    // shown relative to the dropped path unless it is the dropped path's own. The bytes C2 9B are
    // valid UTF-8 for the control character U+009B, so checking the encoding alone would pass
    // them.
    const struct {
        std::string file; // written under the dropped path
        std::string dropped;
        std::string shown;
        std::string reason;
    } cases[] = {
        {"Раздача/серия\n1.mkv", "Раздача", "серия\\n1.mkv", "перевод строки"},
        {"Сезон\r1/e01.mkv", "Сезон\r1", "Сезон\\r1: в имени перевод строки", "перевод строки"},
        {"Раздача 2/Сезон\r1/e01.mkv", "Раздача 2", "Сезон\\r1/e01.mkv", "перевод строки"},
        {"Раздача 3/bad\xff\xfe.mkv", "Раздача 3", "bad\\xff\\xfe.mkv", "не в UTF-8"},
        {"Раздача 4/\x1b[31mкрасный.mkv", "Раздача 4", "\\x1b[31mкрасный.mkv", "управляющий символ"},
        {"Раздача 5/табуляция\t.srt", "Раздача 5", "табуляция\\t.srt", "управляющий символ"},
        {"Раздача 6/c1\xc2\x9b.srt", "Раздача 6", "c1\\u009b.srt", "управляющий символ"},
        {"один\n.mkv", "один\n.mkv", "один\\n.mkv", "перевод строки"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        test::writeBytes(temp.path() / fs::path(c.file), "data");
        // A good file next to the bad one: if the walk merely skipped the bad name, it would still
        // find something to share and return no error. A case without a slash drops the file
        // itself, which cannot hold another.
        if (c.file.find('/') != std::string::npos)
            test::writeBytes(temp.path() / fs::path(c.dropped) / "ok.mkv", "data");
        const std::string text =
            torrentFailureText(findTorrentContent(temp.path() / fs::path(c.dropped)).error);
        EXPECT_NE(text.find(c.shown), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        // The message must not carry the raw bytes it complains about, or printing it would break
        // the line or send the terminal an escape sequence.
        EXPECT_EQ(text.find_first_of("\r\n\x1b\xff"), std::string::npos) << text;
    }
    // What stays out of the torrent anyway may be called anything.
    test::writeBytes(temp.file("Чистая") / "фильм.mkv", "data");
    test::writeBytes(temp.file("Чистая") / ".скрытый\n\x1b", "junk");
    fs::create_symlink(temp.file("Чистая") / "фильм.mkv", temp.file("Чистая") / "ссылка\xff");
    const TorrentContent clean = findTorrentContent(temp.file("Чистая"));
    EXPECT_TRUE(clean.error.empty());
    EXPECT_EQ(clean.leftOut.size(), 2u);
    // The last name is U+FFFD itself, correctly encoded. A check that replaced bad bytes with that
    // character and then searched for it would refuse this name by mistake.
    for (const char* good : {"Фильм (2008)/Субтитры/рус.srt", "海洋 ½ 🎬 Amélie", "C:\\path", "\xef\xbf\xbd"})
        EXPECT_EQ(torrentNameProblem(good), "") << good;
}

// Every entry counts, those left out too; a folder beyond the limit is refused, never shared in part.
TEST(TorrentContent, AFolderWithMoreEntriesThanTheLimitIsRefused) {
    // ".git" counts as one entry and its contents are not counted, nor is the dropped folder
    // itself: 5 files, 1 folder and 10 left out make 16. A limit equal to the count passes, and
    // one less is refused.
    test::ReleaseFolder release; // 5 files and a folder shared, 10 entries left out
    const struct {
        std::size_t limit;
        bool refused;
    } cases[] = {{16, false}, {15, true}, {3, true}};
    for (const auto& c : cases) {
        const TorrentContent content = findTorrentContent(release.folder, kDefaultLeaveOut, c.limit);
        if (!c.refused) {
            EXPECT_TRUE(content.error.empty()) << c.limit;
            continue;
        }
        const std::string text = torrentFailureText(content.error);
        EXPECT_NE(text.find("Фильм (2008): в папке больше " + std::to_string(c.limit) + " файлов и папок"),
                  std::string::npos)
            << text;
    }
}

// A file far larger than the space it takes reads mostly zeros: each is said with both sizes, and
// more holes than a hashing should ever read are refused, naming the worst.
TEST(TorrentContent, SparseFilesAreSaidAndTooManyHolesAreRefused) {
    test::TempFolder temp;
    namespace fs = std::filesystem;
    // Writes 4096 real bytes and then stretches the file, so that the rest is a hole on file
    // systems that support it.
    const auto sparse = [](const fs::path& file, std::uint64_t size) {
        test::writeBytes(file, test::patterned(4096, 5));
        fs::resize_file(file, size);
    };
    sparse(temp.file("Образ") / "диск.img", 40 * kMiB);
    sparse(temp.file("Образ") / "Сезон/мелкий.mkv", 3 * kMiB); // too small to matter
    test::writeBytes(temp.file("Образ") / "readme.txt", test::patterned(100 * 1024, 6));
    // An unknown allocation is taken as the full 40 MiB, so the test is skipped both when the
    // system cannot tell and when it really filled the file.
    if (allocatedBytes(temp.file("Образ") / "диск.img").value_or(40 * kMiB) > 20 * kMiB)
        GTEST_SKIP() << "this file system keeps no sparse files";

    TorrentContent content = findTorrentContent(temp.file("Образ"));
    ASSERT_TRUE(content.error.empty()) << torrentFailureText(content.error);
    ASSERT_EQ(content.sparse.size(), 1u);
    EXPECT_EQ(content.sparse[0].path, "диск.img");
    EXPECT_EQ(content.sparse[0].size, 40 * kMiB);
    EXPECT_LT(content.sparse[0].allocated, 1 * kMiB);
    EXPECT_EQ(content.files.size(), 3u);

    // The hole in this file alone falls short of the limit by the 4096 bytes written, and the 40
    // MiB image adds its own hole. The one further file in the message is that image; the 3 MiB
    // file is still too small to be mentioned.
    sparse(temp.file("Образ") / "Сезон" / "огромный.mkv", kSparseHoleLimit);
    std::string text = torrentFailureText(findTorrentContent(temp.file("Образ")).error);
    EXPECT_NE(text.find("Сезон/огромный.mkv: разреженный файл — 16 GB по размеру"), std::string::npos)
        << text;
    EXPECT_NE(text.find("(и ещё таких файлов: 1)"), std::string::npos) << text;

    sparse(temp.file("вложение.bin"), 1024 * 1024 * kMiB); // a single file of 1 TB
    text = torrentFailureText(findTorrentContent(temp.file("вложение.bin")).error);
    EXPECT_NE(text.find("вложение.bin: разреженный файл — 1 TB по размеру"), std::string::npos) << text;
}

// The scheme is matched without regard to case. A blank is refused wherever it stands, also at the
// start or as a trailing line break, so a caller has to trim pasted text first.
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

// With nothing done or no time passed there is no speed to divide by, so the text stays empty
// while the percentage is still given. 50 MiB in 2 seconds is 25 MB/s, which leaves 2 seconds for
// the other 50. The percentage is rounded down, so 1 of 3601 MiB shows 0, and an empty total
// counts as finished.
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

// Codes are matched without regard to case, "/r/n" turns into a real line break, and the hash is
// given in capitals. 148 368 bytes divided by 1024 give 144.89 KB. List lines are joined by line
// breaks with none after the last.
TEST(TorrentTemplate, FillsSizeFilesListAndInfoHash) {
    test::ReleaseFolder release;
    const TorrentContent folder = findTorrentContent(release.folder);
    const TorrentContent single = findTorrentContent(release.folder / "Обложка.jpg");
    const std::string hash = "5b1abd82007ab94f513b561a600a0cfc8a04362f";
    // The rows hold references to the two contents above, so those must outlive the table.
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
    // A doubled percent sign gives a single one. An unknown code and a percent sign that closes no
    // code stay as typed, so ordinary text with percentages survives.
    for (const auto& c : cases)
        EXPECT_EQ(expandTorrentTemplate(c.torrentTemplate, c.content, hash), c.value) << c.torrentTemplate;
}

} // namespace
} // namespace relquill
