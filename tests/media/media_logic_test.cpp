/*
 * Checks media handling without real clips: writing sizes and durations, expanding templates,
 * looking up parameters, wording the status line and choosing the file that stands for a folder.
 * Many tests are tables of input and expected text run through one loop, so a new rule usually
 * means a new row. The template tests expand properties held in memory. The MediaSourceTest cases
 * work on filler files in a scratch folder, because names and sizes decide the outcome there.
 */
#include "media/media_format.h"
#include "media/media_properties.h"
#include "media/media_source.h"
#include "media/media_template.h"
#include "support/test_media.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace relquill;

using test::film;

// Units step by 1024, with at most two decimals and trailing zeros dropped: 102966 / 1024 =
// 100.552, written 100.55, while 1181116006 bytes come to 1.10 GB and are written 1.1.
TEST(MediaFormat, SizesAsMembersWriteThem) {
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1 KB"},
        {1536, "1.5 KB"},
        {102966, "100.55 KB"},
        {1048575, "1 MB"}, // 1023.999 KB rounds to 1024 KB, which is written as the next unit
        {100663296, "96 MB"},
        {1470000000, "1.37 GB"},
        {1567741296, "1.46 GB"},
        {1073741824, "1 GB"},
        {1181116006, "1.1 GB"},
        {53687091200ULL, "50 GB"},
        {1099511627776ULL, "1 TB"},
        {18446744073709551615ULL, "16384 PB"}, // the largest size there is stays in the largest unit
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatMediaSize(c.bytes), c.text) << c.bytes;
}

// Milliseconds are rounded to the nearest second before being split: 6136501 ms becomes 6137 s,
// which is 1 h 42 min 17 s. Hours are not folded into days.
TEST(MediaFormat, DurationsAsMembersWriteThem) {
    const struct {
        // A double, so that the table can hold a NaN and 1e300; like a negative length, these give
        // an empty text.
        double milliseconds;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},          {499, "00:00:00"},
        {500, "00:00:01"},        {2023, "00:00:02"},
        {59999, "00:01:00"},      {6137000, "01:42:17"},
        {6136501, "01:42:17"},    {86399000, "23:59:59"},
        {360000000, "100:00:00"}, {-1, ""},
        {std::nan(""), ""},       {1e300, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatMediaDuration(c.milliseconds), c.text) << c.milliseconds;
}

// 102966 is 100.55 KB as bytes and 102.966 s as milliseconds, rounded to 00:01:43. The size row of
// 2^64, one more than 64 bits hold, must come out empty instead of wrapping to 0. A sign or a
// leading blank is refused too.
TEST(MediaFormat, NumbersGivenAsText) {
    const struct {
        const char* text;
        const char* size;
        const char* duration;
    } cases[] = {
        {"102966", "100.55 KB", "00:01:43"},
        {"6137000.000000", "5.85 MB", "01:42:17"}, // a size takes the whole part only
        {"18446744073709551615", "16384 PB", ""},  // too large for a duration, exact as a size
        {"18446744073709551616", "", ""},
        {"", "", ""},
        {"abc", "", ""},
        {"-5", "", ""},
        {" 5", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatMediaSizeText(c.text), c.size) << c.text;
        if (std::string(c.text) != "18446744073709551615") {
            EXPECT_EQ(formatMediaDurationText(c.text), c.duration) << c.text;
        }
    }
}

// Placeholders are replaced by values, and a block is repeated for the tracks of its kind, joined
// with the text after the bar. Unless some placeholder had a value the result is empty, which is
// why plain text alone gives nothing.
TEST(MediaTemplate, ExpandsAgainstThePropertyModel) {
    const struct {
        // The characters /r/n in a template become CR LF. In the nesting row the first block ends
        // at the first end marker, so its body [Audio|,]%Format% is written once for AC-3 and once
        // for DTS, and the second end marker stays as text.
        const char* mediaTemplate;
        const char* value;
    } cases[] = {
        {"report", "General\r\nFormat : Matroska"},
        {"REPORT", "General\r\nFormat : Matroska"},
        {"%Format%", "Matroska"},
        {"%format%", "Matroska"}, // MediaInfo's names ignore letter case
        {"%General;Format%", "Matroska"},
        {"%Video;Format%, %Video;Width%x%Video;Height%, %Video;FrameRate% fps", "AVC, 720x304, 23.976 fps"},
        {"%Audio;Format%", "AC-3"}, // outside a block: the first audio track
        {"%FileSize:size%", "1.37 GB"},
        {"%Duration:time%", "01:42:17"},
        {"%Duration:TIME%", "01:42:17"},
        {"%Duration:furlongs%", ""}, // an unknown form gives nothing
        {"[Audio|/r/n]%Format% %Channel(s)% ch (%Language/String%)[/Audio]",
         "AC-3 6 ch (Russian)\r\nDTS 6 ch (English)"},
        {"[audio| / ]%Format%[/AUDIO]", "AC-3 / DTS"},
        {"[Text|, ]%Language/String%[/Text]", "Russian"}, // a track with nothing to show is left out
        {"[Audio|, ]%Format% in %General;Format%[/Audio]", "AC-3 in Matroska, DTS in Matroska"},
        {"[Audio|, ]%Format%", "AC-3, DTS"}, // no end marker: the block runs to the end
        {"[Audio|,][Audio|,]%Format%[/Audio][/Audio]", "[Audio|,]AC-3,[Audio|,]DTS[/Audio]"}, // no nesting
        {"[b]%Format%[/b] 100%% [x|y]", "[b]Matroska[/b] 100% [x|y]"},
        {"[Subtitles|,]%Format%[/Subtitles]", "[Subtitles|,]Matroska[/Subtitles]"},
        {"50%% of %Format%", "50% of Matroska"},
        {"50% of %Format%", ""}, // "% of %" is a placeholder, and has no value
        {"%Format", ""},         // a lone "%" is a character, but nothing had a value
        {"%Format% 100%", "Matroska 100%"},
        {"%Video;Nothing%x%Menu;Format%", ""}, // no placeholder has a value: no value at all
        {"just text", ""},
        {"", ""},
        {"line/r/nline %Format%", "line\r\nline Matroska"},
    };
    // The expected values lean on this shared film, with AC-3 before DTS and one text track
    // without a language. A change to film() has to be carried into both tables that use it.
    const MediaProperties media = film();
    for (const auto& c : cases)
        EXPECT_EQ(expandMediaTemplate(c.mediaTemplate, media), c.value) << c.mediaTemplate;
}

TEST(MediaTemplate, MissingTracksGiveNothing) {
    MediaProperties music;
    music.general = {{"Format", "FLAC"}, {"FileSize", "31457280"}};
    // The outer braces list the tracks, the next ones hold one track, and the inner ones are its
    // name and value pairs.
    music.audio = {{{"Format", "FLAC"}, {"BitRate/String", "1 000 kb/s"}}};
    EXPECT_EQ(expandMediaTemplate("%Video;Width%x%Video;Height%", music), "");
    EXPECT_EQ(expandMediaTemplate("[Video|, ]%Format%[/Video]", music), "");
    EXPECT_EQ(expandMediaTemplate("%Video;Format% / %Audio;Format%", music), "FLAC");
    EXPECT_EQ(expandMediaTemplate("report", music), "");
}

// Text between placeholders can hold a unit, a separator and a label, which go with the parameter
// they belong to. In the row "unit and label together", fps goes with ScanType, the label and dB
// go with HDR, and both commas fall. The text from the bracket on is kept, leaving AVC[/b].
TEST(MediaTemplate, AParameterWithoutAValueTakesItsSeparatorAlong) {
    // In the film, %Video;ScanType% and %Video;HDR% have no value.
    const struct {
        const char* name;
        const char* mediaTemplate;
        const char* value;
    } cases[] = {
        {"empty last: the separator before it goes",
         "%Video;Format%, %Video;Width%x%Video;Height%, %Video;FrameRate% fps, %Video;ScanType%",
         "AVC, 720x304, 23.976 fps"},
        {"empty first: the separator after it goes", "%Video;ScanType%, %Video;Format%, %Video;Width%",
         "AVC, 720"},
        {"empty in the middle", "%Video;Format%, %Video;ScanType%, %Video;Width%", "AVC, 720"},
        {"two empty in a row", "%Video;Format%, %Video;ScanType%, %Video;HDR%, %Video;Width%", "AVC, 720"},
        {"two empty at the end", "%Video;Format%, %Video;Width%, %Video;ScanType%, %Video;HDR%", "AVC, 720"},
        {"all empty", "%Video;ScanType%, %Video;HDR%", ""},
        {"its unit goes with it", "%Video;Format%, %Video;ScanType% fps, %Video;Width% px", "AVC, 720 px"},
        {"its label goes with it", "%Video;Format%, скан: %Video;ScanType%", "AVC"},
        {"the separator after an empty one goes, not the one before",
         "%Video;Format% / %Video;ScanType%, %Video;Width%", "AVC / 720"},
        {"after the last value, the separator before the empty one goes",
         "%Video;Format% / %Video;Width%, %Video;ScanType%", "AVC / 720"},
        {"unit and label together", "%Video;Format%, %Video;ScanType% fps, скан: %Video;HDR% dB[/b]",
         "AVC[/b]"},
        {"several kinds of separator", "%Video;Format% / %Video;ScanType%, %Video;Width%, %Video;HDR%",
         "AVC / 720"},
        {"text around stays", "[b]Видео:[/b] (%Video;ScanType%, %Video;Format%; %Video;HDR%)",
         "[b]Видео:[/b] (AVC)"},
        {"the unit of an empty last one goes", "%Video;Format%, %Video;ScanType% fps", "AVC"},
        {"and so does a separator after it", "%Video;Format%, %Video;ScanType%, ", "AVC"},
        {"a bracket after the last one and what follows stay",
         "[b]%Video;Format%, %Video;ScanType% fps[/b] !", "[b]AVC[/b] !"},
        {"the unit of a last one with a value stays", "%Video;ScanType%, %Video;Width% px", "720 px"},
        {"blanks alone separate", "%Video;FrameRate% %Video;ScanType%", "23.976"},
        {"a dash separates", "%Video;Format% - %Video;ScanType%", "AVC"},
        {"a mark inside a word does not", "%Video;Width% kb/s%Video;ScanType%", "720 kb/s"},
        {"nor does a letter", "%Video;Width%x%Video;ScanType%, %Video;Format%", "720x, AVC"},
        {"nor a line break", "%Video;Format%/r/n%Video;ScanType%", "AVC\r\n"},
        {"inside a block, track by track", "[Text|/r/n]%Format%, %Language/String%[/Text]",
         "UTF-8, Russian\r\nPGS"},
        {"a block without tracks is a parameter without a value", "%Format%, [Video|, ]%ScanType%[/Video]",
         "Matroska"},
    };
    const MediaProperties media = film();
    for (const auto& c : cases)
        EXPECT_EQ(expandMediaTemplate(c.mediaTemplate, media), c.value) << c.name;
}

TEST(MediaTemplate, HostileTemplatesStayLinear) {
    // Thousands of block starts and placeholders over a file with many tracks: the work is the
    // template's length times the tracks, never more.
    MediaProperties many;
    for (int i = 0; i < 200; ++i)
        many.audio.push_back({{"Format", "AAC"}});
    // No block here has an end marker, so the first one runs to the end and the 299 later block
    // starts are plain text inside it.
    std::string hostile;
    for (int i = 0; i < 300; ++i)
        hostile += "[Audio|,]%Format%";
    const std::string value = expandMediaTemplate(hostile, many);
    // One track gives 3 characters for the first AAC, then 299 times the 9 of [Audio|,] and the 3
    // of AAC, 3591 together. 200 tracks make 718200, and the 199 commas between them bring the
    // size to 718399.
    EXPECT_EQ(value.size(), 200 * (std::string("AAC").size() + std::string("[Audio|,]").size() * 299 +
                                   std::string("AAC").size() * 299) +
                                199);
}

// Names match whole and in any letter case, so BitRate does not find BitRate/String. Setting
// FORMAT replaces the value kept under Format instead of adding a third entry. A missing name
// reads as an empty text.
TEST(MediaPart, LooksUpSetsAndRemoves) {
    MediaPart part{{"Format", "AVC"}, {"BitRate/String", "1 500 kb/s"}};
    EXPECT_EQ(part.get("bitrate/string"), "1 500 kb/s");
    EXPECT_EQ(part.get("BitRate"), "");
    part.set("FORMAT", "HEVC");
    EXPECT_EQ(part.get("Format"), "HEVC");
    EXPECT_EQ(part.parameters().size(), 2u);
    part.remove("format");
    EXPECT_EQ(part.get("Format"), "");
}

// The texts are compared to the letter, so rewording a reason means changing its row.
TEST(MediaStatus, SaysWhatWasReadOrWhyNot) {
    const struct {
        MediaFailure failure;
        const char* text;
    } cases[] = {
        {MediaFailure::None, "MediaInfo: Мой фильм.mkv"},
        {MediaFailure::Missing, "MediaInfo: Мой фильм.mkv — файл или папка не найдены"},
        {MediaFailure::NotMedia, "MediaInfo: Мой фильм.mkv — не видео и не звук"},
        {MediaFailure::Empty, "MediaInfo: Мой фильм.mkv — пустой файл"},
        {MediaFailure::Truncated, "MediaInfo: Мой фильм.mkv — файл обрезан (недокачан?)"},
    };
    for (const auto& c : cases) {
        MediaReading reading;
        reading.failure = c.failure;
        reading.name = "Мой фильм.mkv";
        EXPECT_EQ(mediaStatusText(reading), c.text);
    }
    // A folder walk cut short: its size is not given, and the status line says why.
    MediaReading cut;
    cut.name = "Сезон 1/e01.mkv";
    cut.sizeIncomplete = true;
    EXPECT_EQ(mediaStatusText(cut),
              "MediaInfo: Сезон 1/e01.mkv — размер не известен: папка просмотрена не вся");
    // The same reading now has two reasons, which share one line: the failure first, then the
    // size.
    cut.failure = MediaFailure::FolderWithoutMedia;
    EXPECT_EQ(mediaStatusText(cut), "MediaInfo: Сезон 1/e01.mkv — в папке нет видео и звука, а размер не "
                                    "известен: папка просмотрена не вся");
}

class MediaSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this must be a writable array, and the
        // folder's name can be taken from it only after the call.
        char name[] = "/tmp/relquill-media-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        m_root = name;
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    // Makes a file of exactly size bytes, along with the folders above it, and returns its full
    // path. The filler is no media, so a test that gets None back shows that findMediaSource does
    // not judge the content.
    std::filesystem::path write(const std::string& relative, std::size_t size) const {
        const std::filesystem::path path = m_root / std::filesystem::path(relative);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
        return path;
    }

    std::filesystem::path m_root;
};

// The last extension decides: a.b.mp3 counts and film.mkv.part does not. Without a dot there is no
// extension, so a file called just mkv is refused.
TEST(MediaSource, PlayableNames) {
    const struct {
        const char* name;
        bool playable;
    } cases[] = {
        {"film.mkv", true},   {"FILM.MKV", true},       {"00001.m2ts", true}, {"VTS_01_1.VOB", true},
        {"track.flac", true}, {"a.b.mp3", true},        {"film.nfo", false},  {"mkv", false},
        {"film.", false},     {"film.mkv.part", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isPlayableFileName(c.name), c.playable) << c.name;
}

TEST_F(MediaSourceTest, AFileIsItself) {
    const auto file = write("Мой фильм 2.mkv", 10);
    const MediaSource source = findMediaSource(file);
    EXPECT_EQ(source.failure, MediaFailure::None);
    EXPECT_EQ(source.file, file);
    EXPECT_EQ(source.name, "Мой фильм 2.mkv");
    EXPECT_EQ(source.totalSize, 10u);
    EXPECT_FALSE(source.folder);

    // A zero-byte file exists and is Empty, while a path that leads nowhere is Missing, even when
    // its parent folder is missing too.
    EXPECT_EQ(findMediaSource(write("empty.mkv", 0)).failure, MediaFailure::Empty);
    EXPECT_EQ(findMediaSource(m_root / "gone.mkv").failure, MediaFailure::Missing);
    EXPECT_EQ(findMediaSource(m_root / "gone" / "deeper.mkv").failure, MediaFailure::Missing);
    EXPECT_EQ(findMediaSource("/dev/null").failure, MediaFailure::NotMedia); // never read from a device
}

TEST_F(MediaSourceTest, AFolderIsItsLargestPlayableFileAndTheSumOfItsFiles) {
    write("Сезон 1/e01.mkv", 300);
    write("Сезон 1/e02.mkv", 500);
    write("Сезон 1/sub/e03.avi", 400);
    write("Сезон 1/huge.iso", 9000); // large, but not playable
    write("Сезон 1/notes.txt", 7);
    // The path ends in a slash, which leaves its last component empty, yet the name must still
    // start with the folder's own.
    const MediaSource source = findMediaSource(m_root / "Сезон 1/");
    EXPECT_EQ(source.failure, MediaFailure::None);
    EXPECT_TRUE(source.folder);
    // e02.mkv wins with 500 bytes over 300 and 400. The 9000 of huge.iso do not compete but do
    // count in the total, 10207.
    EXPECT_EQ(source.file, m_root / "Сезон 1" / "e02.mkv");
    EXPECT_EQ(source.name, "Сезон 1/e02.mkv");
    EXPECT_EQ(source.totalSize, 300u + 500 + 400 + 9000 + 7);

    // Equal sizes: the first by name, whatever order the folder lists them in.
    write("tie/b.mkv", 50);
    // b.mkv was written first, so taking the first file made would give the wrong one.
    write("tie/a.mkv", 50);
    EXPECT_EQ(findMediaSource(m_root / "tie").name, "tie/a.mkv");
}

// Finding nothing playable is a failure, yet the size is still counted, 100 + 250 = 350. The file
// path stays empty, so callers must look at failure before using it.
TEST_F(MediaSourceTest, FoldersWithoutMedia) {
    write("game/setup.exe", 100);
    write("game/data/archive.bin", 250);
    const MediaSource game = findMediaSource(m_root / "game");
    EXPECT_EQ(game.failure, MediaFailure::FolderWithoutMedia);
    EXPECT_EQ(game.totalSize, 350u);
    EXPECT_TRUE(game.file.empty());

    std::filesystem::create_directories(m_root / "nothing");
    EXPECT_EQ(findMediaSource(m_root / "nothing").failure, MediaFailure::FolderWithoutMedia);

    write("zero/empty.mkv", 0); // a zero-byte film is not the film
    EXPECT_EQ(findMediaSource(m_root / "zero").failure, MediaFailure::FolderWithoutMedia);
}

// The third argument limits the walk. Six files fit a limit of 6 exactly and add up to 5 x 10 + 20
// = 70 bytes. A limit of 3 leaves files unseen, so sizeComplete turns false and the total must not
// be taken for the folder's size.
TEST_F(MediaSourceTest, AWalkStoppedAtItsLimitSaysItsSizeIsOnlyAPart) {
    for (int i = 0; i < 5; ++i)
        write("big/f" + std::to_string(i) + ".bin", 10);
    write("big/clip.mkv", 20);
    const MediaSource whole = findMediaSource(m_root / "big", nullptr, 6);
    EXPECT_TRUE(whole.sizeComplete);
    EXPECT_EQ(whole.totalSize, 70u);
    EXPECT_FALSE(findMediaSource(m_root / "big", nullptr, 3).sizeComplete);
    EXPECT_TRUE(findMediaSource(m_root / "big" / "clip.mkv", nullptr, 0).sizeComplete); // a file is whole
}

// The first call passes no limit, so the default has to cover these 10001 files.
TEST_F(MediaSourceTest, TenThousandFilesAndCancelling) {
    for (int i = 0; i < 10000; ++i)
        std::ofstream(m_root / ("f" + std::to_string(i) + ".jpg")) << "x";
    write("clip.mp4", 20);
    const MediaSource source = findMediaSource(m_root);
    EXPECT_EQ(source.failure, MediaFailure::None);
    EXPECT_EQ(source.file, m_root / "clip.mp4");
    EXPECT_EQ(source.totalSize, 10000u + 20);

    // Set before the call, so cancelling wins although the same folder was read successfully just
    // above.
    const std::atomic<bool> cancelled{true};
    EXPECT_EQ(findMediaSource(m_root, &cancelled).failure, MediaFailure::Cancelled);
}
