// relquill-cli torrent as a member's script runs it: status, messages, and never a partial .torrent.
#include "bencode_reader.h"
#include "core/cp1251.h"
#include "test_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace relquill {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSecret = "http://tracker.example/ann?uk=SECRETKEY";

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string quoted(const std::string& word) {
    std::string text = "'";
    for (const char c : word)
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

// relquill-cli with a program folder of its own, run in `folder`.
CliRun cli(const fs::path& root, const fs::path& folder, const std::vector<std::string>& arguments) {
    std::string command = "cd " + quoted(folder.string()) + " && " + quoted(RELQUILL_CLI) + " --root " +
                          quoted(root.string()) + " torrent";
    for (const std::string& argument : arguments)
        command += " " + quoted(argument);
    const fs::path out = root / "out.txt", err = root / "err.txt";
    command += " >" + quoted(out.string()) + " 2>" + quoted(err.string()) + " </dev/null";
    CliRun run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = test::readAll(out);
    run.err = test::readAll(err);
    return run;
}

// Every file in `folder` whose name holds ".torrent".
std::vector<std::string> torrentFiles(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".torrent") != std::string::npos)
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct CliTest : ::testing::Test {
    test::ReleaseFolder release;
    test::TempFolder root;
    test::TempFolder work;
    void SetUp() override {
        test::writeBytes(root.file("release") / "conf.ini",
                         utf8ToCp1251("[Фильмы]\nDir=films\nPieceMin=1024\nPieceMax=2048\n"));
        fs::create_directories(work.file("пустая"));
    }
};

TEST_F(CliTest, BadInputFailsNamingTheReasonAndLeavesNoTorrent) {
    test::writeBytes(work.file("было.torrent"), "old");
    const std::string folder = release.folder.string();
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    } cases[] = {
        {{"нет такого"}, 1, "нет такого: no such file or folder"},
        {{"пустая"}, 1, "пустая: the folder holds no file to share"},
        {{folder, "-o", "было.torrent"}, 1, "было.torrent: exists already (--force replaces it)"},
        {{folder, "-o", "."}, 1, "is a folder"},
        {{folder, "-o", "нет/папки/x.torrent", "--announce", kSecret}, 1, "cannot be written"},
        {{folder, "--piece-size", "100", "--announce", kSecret}, 1, "not a power of two"},
        {{folder, "--section", "фильмы", "--piece-size", "512"}, 1, "the section allows 1024 to 2048 KiB"},
        {{folder, "--section", "Нет такого"}, 1, "no such section: Нет такого"},
        {{folder, "--announce", "ftp://tracker.example/SECRETKEY"}, 1, "http://, https:// or udp://"},
        {{folder, "--piece-size"}, 2, "usage"},
        {{folder, "--unknown"}, 2, "usage"},
        {{}, 2, "usage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const CliRun run = cli(root.path(), work.path(), c.arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("SECRETKEY"), std::string::npos) << "the announce address was shown";
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(torrentFiles(work.path()), std::vector<std::string>{"было.torrent"});
        EXPECT_EQ(test::readAll(work.file("было.torrent")), "old");
    }
}

TEST_F(CliTest, MakesTheTorrentBesideAndReplacesOnlyWithForce) {
    CliRun run =
        cli(root.path(), work.path(), {release.folder.string(), "--announce", kSecret, "--source", "TH"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(torrentFiles(work.path()), std::vector<std::string>{"Фильм (2008).torrent"});
    const std::string bytes = test::readAll(work.file("Фильм (2008).torrent"));
    const test::Bencoded torrent = test::decodeBencode(bytes);
    const test::Bencoded& info = torrent.at("info");
    EXPECT_EQ(run.out, test::hex(test::sha1(info.raw)) + "  Фильм (2008).torrent\n");
    EXPECT_EQ(test::verifyPieces(info, release.folder), "");
    EXPECT_EQ(info.at("piece length").integer, 256 * 1024);
    EXPECT_EQ(torrent.at("announce").text, kSecret);
    EXPECT_NE(run.err.find("left out: ссылка.txt (symbolic link)"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("left out: Thumbs.db (on the leave-out list)"), std::string::npos);
    EXPECT_EQ(run.err.find("SECRETKEY"), std::string::npos);
    EXPECT_EQ(run.err.find('%'), std::string::npos) << "progress went to a file";

    // A section's minimum, the hybrid form, and --force over the earlier file.
    run = cli(root.path(), work.path(),
              {release.folder.string(), "--section", "Фильмы", "--hybrid", "--force", "-o",
               "Фильм (2008).torrent"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("no announce address given"), std::string::npos);
    const test::Bencoded hybrid = test::decodeBencode(test::readAll(work.file("Фильм (2008).torrent")));
    EXPECT_EQ(hybrid.at("info").at("piece length").integer, 1024 * 1024);
    EXPECT_EQ(hybrid.at("info").at("meta version").integer, 2);
    EXPECT_EQ(test::verifyPieces(hybrid.at("info"), release.folder), "");
    EXPECT_EQ(torrentFiles(work.path()), std::vector<std::string>{"Фильм (2008).torrent"});
}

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
    EXPECT_NE(run.err.find("left out: Субтитры/рус.srt (on the leave-out list)"), std::string::npos)
        << run.err;
}

} // namespace
} // namespace relquill
