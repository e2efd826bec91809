/*
 * Runs the real reader over clips made by ffmpeg and follows the whole path: choose the file, read
 * it, fill the properties, then expand templates and word the status from them. The clips live in
 * one folder shared by the suite, so a test that adds files there must not change what the others
 * read. Damaged and foreign files, a huge sparse file and cancelling are covered as well.
 */
#include "media/media_format.h"
#include "media/media_template.h"
#include "media/mediainfo_reader.h"
#include "support/test_media.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace relquill;
namespace fs = std::filesystem;

namespace {

// One folder of clips for the whole suite: making them is the slow part.
class MediaInfoReader : public ::testing::Test {
protected:
    // Without ffmpeg this returns early and leaves s_root empty, which TearDownTestSuite takes as
    // nothing to remove.
    static void SetUpTestSuite() {
        if (!test::haveFfmpeg())
            return;
        char name[] = "/tmp/relquill-mediainfo-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        // Set before any clip is made, so the folder is removed afterwards even if ffmpeg fails
        // halfway.
        s_root = name;
        // The chain stops at the first clip that fails and leaves s_made false. The last argument
        // is the length in seconds, which makes e02.mkv the larger of the two episodes.
        s_made = test::makeTestClip(s_root / "Мой фильм 2.mkv") && test::makeTestClip(s_root / "clip.mp4") &&
                 test::makeTestClip(s_root / "Сезон 1" / "e01.mkv", 2) &&
                 test::makeTestClip(s_root / "Сезон 1" / "e02.mkv", 3);
    }
    static void TearDownTestSuite() {
        if (!s_root.empty())
            fs::remove_all(s_root);
    }
    // A missing ffmpeg skips the test, while one that is there but made no clips fails it, so a
    // broken setup does not pass as a skip.
    void SetUp() override {
        if (!test::haveFfmpeg())
            GTEST_SKIP() << "ffmpeg is not installed (scripts/install-deps.sh installs it)";
        ASSERT_TRUE(s_made) << "ffmpeg could not make the test clips";
    }

    // A file that cannot be opened gives an empty string and no error.
    static std::string slurp(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void spit(const fs::path& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }

    // Static, because googletest makes a new fixture object for each test and the clips must
    // outlast it.
    static inline fs::path s_root;
    static inline bool s_made = false;
};

} // namespace

TEST_F(MediaInfoReader, ReadsClipsInBothContainers) {
    const struct {
        const char* file;
        const char* format;
    } cases[] = {{"Мой фильм 2.mkv", "Matroska"}, {"clip.mp4", "MPEG-4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = s_root / fs::path(c.file);
        const MediaReading reading = readMedia(file);
        // Leaves the test at once on a failure, since the checks below need filled properties.
        ASSERT_EQ(reading.failure, MediaFailure::None);
        EXPECT_EQ(reading.name, c.file);
        EXPECT_EQ(mediaStatusText(reading), std::string("MediaInfo: ") + c.file);
        const MediaProperties& media = reading.properties;
        EXPECT_EQ(media.general.get("Format"), c.format);
        EXPECT_EQ(media.general.get("FileSize"), std::to_string(fs::file_size(file)));
        ASSERT_EQ(media.video.size(), 1u);
        ASSERT_EQ(media.audio.size(), 1u);
        EXPECT_TRUE(media.text.empty());
        EXPECT_EQ(expandMediaTemplate("%Video;Width%x%Video;Height%, %Video;FrameRate% fps", media),
                  "320x240, 25.000 fps");
        EXPECT_EQ(expandMediaTemplate("%Duration:time%", media), "00:00:02");
        EXPECT_EQ(
            expandMediaTemplate("[Audio|/r/n]%Format%, %Channel(s)% ch, %SamplingRate% Hz[/Audio]", media),
            "AAC, 1 ch, 44100 Hz");
        EXPECT_EQ(expandMediaTemplate("%FileSize:size%", media), formatMediaSize(fs::file_size(file)));
        // The report: MediaInfo's text, CR LF lines, naming the file without the member's folders.
        const std::string& report = media.report;
        EXPECT_TRUE(report.starts_with("General\r\n")) << report;
        // The colon before the name and the line end right after it show that no folder is written
        // with it.
        EXPECT_NE(report.find(std::string(": ") + c.file + "\r\n"), std::string::npos) << report;
        EXPECT_EQ(report.find(s_root.string()), std::string::npos);
        EXPECT_NE(report.find("\r\nVideo\r\n"), std::string::npos);
        EXPECT_NE(report.find("\r\nAudio\r\n"), std::string::npos);
        // Looks at the first line end alone: its CR must sit directly before the LF.
        EXPECT_EQ(report.find('\n', 0) - 1, report.find('\r', 0));
        EXPECT_FALSE(report.ends_with("\r\n"));
        EXPECT_EQ(expandMediaTemplate("report", media), report);
    }
}

TEST_F(MediaInfoReader, AFolderReadsItsLargestClipAndCountsEveryFile) {
    spit(s_root / "Сезон 1" / "notes.txt", "12345");
    const MediaReading reading = readMedia(s_root / "Сезон 1");
    // Removed before the first check that can leave the test, because the folder is shared.
    fs::remove(s_root / "Сезон 1" / "notes.txt");
    ASSERT_EQ(reading.failure, MediaFailure::None);
    EXPECT_EQ(reading.name, "Сезон 1/e02.mkv");
    const std::uintmax_t sum =
        fs::file_size(s_root / "Сезон 1" / "e01.mkv") + fs::file_size(s_root / "Сезон 1" / "e02.mkv") + 5;
    EXPECT_EQ(reading.properties.general.get("FileSize"), std::to_string(sum));
    EXPECT_EQ(reading.properties.general.get("FileSize/String"),
              ""); // the file's own size is not the release's
    // The length is that of e02.mkv alone, not 2 + 3 = 5 seconds, although FileSize is the sum for
    // the folder.
    EXPECT_EQ(expandMediaTemplate("%Duration:time%", reading.properties), "00:00:03");

    // A walk stopped at its limit: what it counted is only a part, never given as the release's size.
    const MediaReading cut = readMedia(s_root / "Сезон 1", nullptr, 1);
    EXPECT_TRUE(cut.sizeIncomplete);
    EXPECT_EQ(cut.properties.general.get("FileSize"), "");
    EXPECT_EQ(expandMediaTemplate("%FileSize:size%", cut.properties), "");
}

TEST_F(MediaInfoReader, BadInputGivesAReasonAndNoProperties) {
    const fs::path bad = s_root / "bad";
    fs::create_directories(bad);
    spit(bad / "notes.txt", "Это не фильм.\r\n");
    fs::copy_file("/bin/sh", bad / "program", fs::copy_options::overwrite_existing);
    spit(bad / "cut.mp4", slurp(s_root / "clip.mp4").substr(0, 2000));
    // The clip has to be longer than 30000 bytes: substr returns a shorter one whole, and nothing
    // would be cut.
    spit(bad / "cut2.mkv", slurp(s_root / "Мой фильм 2.mkv").substr(0, 30000));
    spit(bad / "zero.mkv", "");
    // Larger than the 30000 bytes of cut2.mkv and the 2000 of cut.mp4, so this is also the file
    // that stands for the folder further down.
    spit(bad / "fake.mkv", std::string(100000, '\0'));
    const struct {
        const char* name;
        MediaFailure failure;
    } cases[] = {
        {"notes.txt", MediaFailure::NotMedia},   {"program", MediaFailure::NotMedia},
        {"cut.mp4", MediaFailure::Truncated},    {"cut2.mkv", MediaFailure::Truncated},
        {"zero.mkv", MediaFailure::Empty},       {"fake.mkv", MediaFailure::NotMedia},
        {"vanished.mkv", MediaFailure::Missing},
    };
    for (const auto& c : cases) {
        const MediaReading reading = readMedia(bad / c.name);
        EXPECT_EQ(reading.failure, c.failure) << c.name << ": " << mediaStatusText(reading);
        EXPECT_EQ(reading.name, c.name);
        // Holds for the cut clips too, whose beginnings are real: a failed reading hands out no
        // tracks and no report.
        EXPECT_TRUE(reading.properties.video.empty() && reading.properties.audio.empty() &&
                    reading.properties.report.empty())
            << c.name;
    }

    // A folder whose largest playable file is no film says why not about that file.
    const MediaReading folder = readMedia(bad);
    EXPECT_EQ(folder.failure, MediaFailure::NotMedia);
    EXPECT_EQ(folder.name, "bad/fake.mkv");

    // A folder with nothing playable (a game) still knows its size.
    fs::remove(bad / "cut.mp4");
    fs::remove(bad / "cut2.mkv");
    fs::remove(bad / "zero.mkv");
    fs::remove(bad / "fake.mkv");
    const MediaReading game = readMedia(bad);
    EXPECT_EQ(game.failure, MediaFailure::FolderWithoutMedia);
    EXPECT_EQ(game.name, "bad");
    // The general part can hold a FileSize although the reading failed, here the sum of the two
    // files left.
    EXPECT_EQ(expandMediaTemplate("%FileSize:size%", game.properties),
              formatMediaSize(fs::file_size(bad / "notes.txt") + fs::file_size(bad / "program")));
}

TEST_F(MediaInfoReader, AnUnreadableFileSaysSo) {
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root: every file is readable";
    // A copy of a good clip, so the missing permission is what makes the reading fail.
    const fs::path locked = s_root / "locked.mkv";
    fs::copy_file(s_root / "clip.mp4", locked, fs::copy_options::overwrite_existing);
    fs::permissions(locked, fs::perms::none);
    const MediaReading reading = readMedia(locked);
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(reading.failure, MediaFailure::Unreadable);
}

TEST_F(MediaInfoReader, AHugeFileIsReadByItsHeadersOnly) {
    // A 50 GB film whose bytes after the clip are a hole: MediaInfo gets its headers, not 50 GB.
    const fs::path huge = s_root / "huge.mkv";
    fs::copy_file(s_root / "Мой фильм 2.mkv", huge, fs::copy_options::overwrite_existing);
    // Growing a file this way adds zeros without writing them, so on a file system with sparse
    // files they take no space. 50 x 1024 x 1024 x 1024 is 53687091200 bytes, written as 50 GB.
    fs::resize_file(huge, 50ULL * 1024 * 1024 * 1024);
    const MediaReading reading = readMedia(huge);
    fs::remove(huge);
    ASSERT_EQ(reading.failure, MediaFailure::None) << mediaStatusText(reading);
    EXPECT_LE(reading.bytesRead, kMediaReadLimit);
    EXPECT_EQ(expandMediaTemplate("%Video;Width%x%Video;Height%", reading.properties), "320x240");
    EXPECT_EQ(expandMediaTemplate("%FileSize:size%", reading.properties), "50 GB");
}

// The flag is set before either call, so the file path and the folder path both have to look at
// it.
TEST_F(MediaInfoReader, CancellingStopsTheReading) {
    const std::atomic<bool> cancelled{true};
    EXPECT_EQ(readMedia(s_root / "clip.mp4", &cancelled).failure, MediaFailure::Cancelled);
    EXPECT_EQ(readMedia(s_root / "Сезон 1", &cancelled).failure, MediaFailure::Cancelled);
}
