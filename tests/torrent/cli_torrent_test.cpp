// relquill-cli torrent as a member's script runs it: status, messages, and never a partial .torrent.
#include "bencode_reader.h"
#include "core/cp1251.h"
#include "core/file_io.h"
#include "test_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace relquill {
namespace {

namespace fs = std::filesystem;

// The tests search the program's output for the SECRETKEY part, so an address shown even in part
// is noticed as long as it holds the key.
constexpr const char* kSecret = "http://tracker.example/ann?uk=SECRETKEY";

// A status of -1 means that the shell did not exit normally, which no expected status matches.
struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Inside single quotes the shell takes everything literally except the quote itself, which is
// closed, escaped and reopened: it's becomes 'it'\''s'. Names with spaces, newlines or escape
// characters therefore arrive unchanged.
std::string quoted(const std::string& word) {
    std::string text = "'";
    for (const char c : word)
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

// relquill-cli with a program folder of its own, run in `folder`, `input` on its standard input.
CliRun cli(const fs::path& root, const fs::path& folder, const std::vector<std::string>& arguments,
           const std::string& input = "") {
    // The cd happens in the shell that system() starts, so the test process keeps its own working
    // folder. Relative paths in the arguments resolve against `folder`.
    std::string command = "cd " + quoted(folder.string()) + " && " + quoted(RELQUILL_CLI) + " --root " +
                          quoted(root.string()) + " torrent";
    for (const std::string& argument : arguments)
        command += " " + quoted(argument);
    // These files lie in root and not in the working folder, so the tests that list that folder
    // don't see them. Each run overwrites the ones before.
    const fs::path out = root / "out.txt", err = root / "err.txt", in = root / "in.txt";
    test::writeBytes(in, input);
    command += " >" + quoted(out.string()) + " 2>" + quoted(err.string()) + " <" + quoted(in.string());
    CliRun run;
    // system() returns a wait status, not the exit code, so it has to be unpacked with the macros
    // below.
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = test::readAll(out);
    run.err = test::readAll(err);
    return run;
}

// Every file in `folder` whose name holds ".torrent".
std::vector<std::string> torrentFiles(const fs::path& folder) {
    // The name is matched anywhere and not just at its end, so a leftover such as "x.torrent.tmp"
    // would show up too. Sorting is needed because directory_iterator gives no fixed order.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".torrent") != std::string::npos)
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets a fresh fixture: a release to pack, a program folder for settings, and a working
// folder where torrents are written by default.
struct CliTest : ::testing::Test {
    test::ReleaseFolder release;
    test::TempFolder root;
    test::TempFolder work;
    void SetUp() override {
        // The section file is written in cp1251, with piece limits in KiB: 1024 to 2048 for the
        // section that the tests name in UTF-8.
        test::writeBytes(root.file("release") / "conf.ini",
                         utf8ToCp1251("[Фильмы]\nDir=films\nPieceMin=1024\nPieceMax=2048\n"));
        // An existing folder without files, for the case that must fail for having nothing to
        // share.
        fs::create_directories(work.file("пустая"));
    }
};

// Each case runs in the same working folder, which must look the same after every failure: one
// earlier torrent with its old content and nothing beside it.
TEST_F(CliTest, BadInputFailsNamingTheReasonAndLeavesNoTorrent) {
    test::writeBytes(work.file("было.torrent"), "old");
    const std::string folder = release.folder.string();
    // Status 2 stands for a command line that is wrong in itself, 1 for a request that can't be
    // carried out. A piece size of 100 is no power of two and gives 2; 512 is one, but lies below
    // the section's minimum of 1024 and gives 1.
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    } cases[] = {
        {{"нет такого"}, 1, "нет такого: нет такого файла или папки"},
        {{"пустая"}, 1, "пустая: в папке нет файлов для раздачи"},
        {{folder, "-o", "было.torrent"}, 1, "файл было.torrent уже есть (--force заменяет его)"},
        {{folder, "-o", "."}, 1, ".: это папка"},
        {{folder, "-o", "нет/папки/x.torrent", "--announce", kSecret},
         1,
         "нет/папки/x.torrent: не удалось записать (нет такого файла или папки)"},
        {{folder, "--piece-size", "100", "--announce", kSecret}, 2, "--piece-size 100: нужна степень двойки"},
        {{folder, "--section", "фильмы", "--piece-size", "512"}, 1, "раздел допускает от 1024 до 2048 КиБ"},
        {{folder, "--section", "Нет такого"}, 1, "нет такого раздела: Нет такого"},
        {{folder, "--announce", "ftp://tracker.example/SECRETKEY"}, 1, "http://, https:// или udp://"},
        {{folder, "--piece-size"}, 2, "после --piece-size нужно КИБ\nиспользование:"},
        {{folder, "--unknown"}, 2, "неизвестный параметр: --unknown\nиспользование:"},
        {{}, 2, "не хватает аргумента ПУТЬ\nиспользование:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const CliRun run = cli(root.path(), work.path(), c.arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        // The message need only occur somewhere in the error output; those ending in
        // "использование:" also require the usage text to follow directly.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("SECRETKEY"), std::string::npos) << "the announce address was shown";
        EXPECT_EQ(run.out, "");
        // Comparing the whole list catches a new torrent as well as a partial one whose name holds
        // ".torrent".
        EXPECT_EQ(torrentFiles(work.path()), std::vector<std::string>{"было.torrent"});
        EXPECT_EQ(test::readAll(work.file("было.torrent")), "old");
    }
}

TEST_F(CliTest, MakesTheTorrentBesideAndReplacesOnlyWithForce) {
    // Without -o the torrent is named after the release folder and lands in the working folder,
    // not in the release.
    CliRun run =
        cli(root.path(), work.path(), {release.folder.string(), "--announce", kSecret, "--source", "TH"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(torrentFiles(work.path()), std::vector<std::string>{"Фильм (2008).torrent"});
    const std::string bytes = test::readAll(work.file("Фильм (2008).torrent"));
    const test::Bencoded torrent = test::decodeBencode(bytes);
    const test::Bencoded& info = torrent.at("info");
    // Standard output holds exactly one line, the info hash, two spaces and the name, so a script
    // can parse it. The expected hash is computed here from the raw bytes of the info dictionary.
    EXPECT_EQ(run.out, test::hex(test::sha1(info.raw)) + "  Фильм (2008).torrent\n");
    EXPECT_EQ(test::verifyPieces(info, release.folder), "");
    // No section is named in this run, so the section's minimum of 1024 KiB does not apply and the
    // piece length is 256 KiB.
    EXPECT_EQ(info.at("piece length").integer, 256 * 1024);
    EXPECT_EQ(torrent.at("announce").text, kSecret);
    EXPECT_NE(run.err.find("пропущен: ссылка.txt (символьная ссылка)"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("пропущен: Thumbs.db (служебный файл)"), std::string::npos);
    EXPECT_EQ(run.err.find("SECRETKEY"), std::string::npos);
    // The error output is redirected to a file here, where a progress display would only leave
    // clutter.
    EXPECT_EQ(run.err.find('%'), std::string::npos) << "progress went to a file";

    // A section's minimum, the hybrid form, and --force over the earlier file.
    run = cli(root.path(), work.path(),
              {release.folder.string(), "--section", "Фильмы", "--hybrid", "--force", "-o",
               "Фильм (2008).torrent"});
    ASSERT_EQ(run.status, 0) << run.err;
    // A missing announce address is reported but is no failure: the status above is still 0.
    EXPECT_NE(run.err.find("адрес анонса не дан и не сохранён"), std::string::npos);
    const test::Bencoded hybrid = test::decodeBencode(test::readAll(work.file("Фильм (2008).torrent")));
    // The section's PieceMin of 1024 KiB raises the piece length from the 256 KiB of the first run
    // to 1048576 bytes.
    EXPECT_EQ(hybrid.at("info").at("piece length").integer, 1024 * 1024);
    EXPECT_EQ(hybrid.at("info").at("meta version").integer, 2);
    // A hybrid torrent keeps the SHA-1 pieces beside its version 2 data, so the same check
    // applies; pad files in its list are filled with zeros.
    EXPECT_EQ(test::verifyPieces(hybrid.at("info"), release.folder), "");
    EXPECT_EQ(torrentFiles(work.path()), std::vector<std::string>{"Фильм (2008).torrent"});
}

// The configured list takes the place of the built-in one and does not add to it: Thumbs.db, left
// out by default in the test above, is now packed, while the .srt file is left out.
TEST_F(CliTest, TheLeaveOutListIsASetting) {
    test::writeBytes(root.file("config.ini"), "[torrent]\nleaveout=*.srt\n");
    const CliRun run = cli(root.path(), work.path(), {release.folder.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const test::Bencoded torrent = test::decodeBencode(test::readAll(work.file("Фильм (2008).torrent")));
    std::vector<std::string> paths;
    for (const test::ListedFile& file : test::listedFiles(torrent.at("info")))
        paths.push_back(file.path);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "Thumbs.db"), 1);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "Субтитры/рус.srt"), 0);
    EXPECT_NE(run.err.find("пропущен: Субтитры/рус.srt (служебный файл)"), std::string::npos) << run.err;
}

// An address in the arguments is seen by every user of the computer (ps); standard input and a file
// are not.
TEST_F(CliTest, TheAnnounceAddressComesFromStandardInputOrAFile) {
    // The leading spaces, the trailing space and the carriage return must all be trimmed and the
    // second line ignored, since the torrent has to hold exactly kSecret.
    test::writeBytes(work.file("announce.txt"), std::string("  ") + kSecret + " \r\nsecond line\n");
    // The first line is empty, and the address on the third must not be used: the case with this
    // file expects a failure.
    test::writeBytes(work.file("blank.txt"), "\n\nhttp://t.example/a\n");
    const std::string folder = release.folder.string();
    // The successful cases cover input with and without a final newline, and the option placed
    // before the path. The failures cover empty input, a bad scheme, unusable files and both
    // sources given together.
    const struct {
        std::vector<std::string> arguments;
        std::string input;
        int status;
        std::string message; // on failure
    } cases[] = {
        {{folder, "--announce", "-"}, std::string(kSecret) + "\n", 0, ""},
        {{folder, "--announce", "-"}, kSecret, 0, ""},
        {{"--announce-file", "announce.txt", folder}, "", 0, ""},
        {{folder, "--announce", "-"}, "", 1, "на стандартном входе нет адреса анонса"},
        {{folder, "--announce", "-"}, "ftp://t.example/SECRETKEY\n", 1, "http://, https:// или udp://"},
        {{folder, "--announce-file", "blank.txt"}, "", 1, "в файле blank.txt нет адреса анонса"},
        {{folder, "--announce-file", "нет.txt"}, "", 1, "нет такого файла: нет.txt"},
        {{folder, "--announce-file", "."}, "", 1, ".: это не файл"},
        {{folder, "--announce-file"}, "", 2, "после --announce-file нужно ФАЙЛ\nиспользование:"},
        {{folder, "--announce", "-", "--announce-file", "announce.txt"},
         "",
         2,
         "--announce и --announce-file вместе"},
    };
    for (const auto& c : cases) {
        // Successful cases have an empty message, so the last argument is added to tell them
        // apart.
        SCOPED_TRACE(c.arguments.back() + " " + c.message);
        const CliRun run = cli(root.path(), work.path(), c.arguments, c.input);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.err.find("SECRETKEY"), std::string::npos) << "the announce address was shown";
        if (c.status != 0) {
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
            EXPECT_FALSE(fs::exists(work.file("Фильм (2008).torrent")));
            continue;
        }
        const test::Bencoded torrent = test::decodeBencode(test::readAll(work.file("Фильм (2008).torrent")));
        EXPECT_EQ(torrent.at("announce").text, kSecret);
        // The next run has no --force and would be refused if this torrent were still there.
        fs::remove(work.file("Фильм (2008).torrent"));
    }
}

// Names from a shared folder reach the terminal with their control characters escaped: none can
// rewrite the screen, the window title or the result line.
TEST_F(CliTest, NamesFromASharedFolderArePrintedEscaped) {
    const fs::path shared = work.file("Раздача");
    test::writeBytes(shared / "фильм.mkv", "data");
    // An escape sequence that sets the window title, ended by BEL. The file is skipped, so its
    // name reaches the terminal through the notice about skipped files.
    test::writeBytes(shared / ".\x1b]0;pwned\x07", "junk");
    // ESC[2J clears the screen; being a symbolic link, this entry is reported by a different
    // notice.
    fs::create_symlink(shared / "фильм.mkv", shared / "ссылка\x1b[2J");
    // The output name holds ESC[1A, which moves the cursor up, and U+009B as UTF-8, a control
    // character that can open a sequence without ESC. It tests the result line on standard output.
    const CliRun made = cli(root.path(), work.path(), {"Раздача", "-o", "out\x1b[1A\xc2\x9b.torrent"});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_NE(made.err.find("пропущен: .\\x1b]0;pwned\\x07 (служебный файл)"), std::string::npos) << made.err;
    EXPECT_NE(made.err.find("пропущен: ссылка\\x1b[2J (символьная ссылка)"), std::string::npos) << made.err;
    EXPECT_NE(made.out.find("  out\\x1b[1A\\u009b.torrent\n"), std::string::npos) << made.out;
    // Escaping concerns the printed text; the file on disk keeps the name as it was given.
    EXPECT_TRUE(fs::exists(work.file("out\x1b[1A\xc2\x9b.torrent")));

    // A newline in the name of a file to be packed makes the program refuse the whole folder, and
    // the refusal must print that name escaped as well.
    test::writeBytes(shared / "\x1b[31mкрасный\n.mkv", "data");
    const CliRun refused = cli(root.path(), work.path(), {"Раздача", "--force"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("\\x1b[31mкрасный\\n.mkv: в имени перевод строки"), std::string::npos)
        << refused.err;
    // Covers both streams of both runs, so a raw ESC or BEL in any other message fails too.
    for (const CliRun& run : {made, refused})
        EXPECT_EQ((run.err + run.out).find_first_of("\x1b\x07"), std::string::npos) << run.err << run.out;
    // The refused run had no -o, so this is the default name it would have written.
    EXPECT_FALSE(fs::exists(work.file("Раздача.torrent")));
}

TEST_F(CliTest, SparseFilesAreSaidBeforeTheyAreHashed) {
    const fs::path image = work.file("Образ") / "диск.img";
    // Only the first 4096 bytes are written; growing the file to 40 MiB leaves a hole that takes
    // no space where the file system supports it.
    test::writeBytes(image, test::patterned(4096, 7));
    fs::resize_file(image, 40 * 1024 * 1024);
    // More than half the length allocated means that the hole was filled in and there is nothing
    // to report. An unknown allocation counts as 0 and lets the test go on.
    if (allocatedBytes(image).value_or(0) > 20 * 1024 * 1024)
        GTEST_SKIP() << "this file system keeps no sparse files";
    const CliRun run = cli(root.path(), work.path(), {"Образ"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The text stops before the size on disk, which depends on the file system's block size.
    EXPECT_NE(run.err.find("разреженный файл: диск.img — хешируется 40 MB, на диске "), std::string::npos)
        << run.err;
}

} // namespace
} // namespace relquill
