// Screenshots of real videos made with ffmpeg: the exact frame, the display size, 10-bit and HDR
// video, and every kind of bad input failing whole.
#include "shot_videos.h"
#include "shots/video_shots.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace relquill {
namespace {

namespace fs = std::filesystem;

// Fixture for runs that read videos from a temporary folder and write to "out" inside it. Tests
// look at that folder through outFiles(), which shows strays and leftovers that the list returned
// by a run would not mention.
struct VideoShots : ::testing::Test {
    void SetUp() override {
        if (!test::haveFfmpeg())
            GTEST_SKIP() << "no ffmpeg to make test videos with";
        ASSERT_TRUE(temp.isValid());
    }
    fs::path path(const std::string& name) const { return fs::path(temp.path().toStdString()) / name; }

    // Every file of the output folder (none missing, none left over).
    std::vector<std::string> outFiles() const {
        std::vector<std::string> names;
        std::error_code error;
        // With an error_code a missing folder yields no entries instead of throwing, so a run that
        // never created "out" gives an empty list.
        for (const auto& entry : fs::directory_iterator(path("out"), error))
            names.push_back(entry.path().filename().string());
        // Directory order is unspecified; sorting lets tests compare the list with a fixed one.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Sets only the video, folder and count, leaving `replace` at its default. Tests of replacing,
    // progress or cancelling build their own request.
    ShotsTaken take(const fs::path& video, int count) {
        ShotRequest request;
        request.video = video;
        request.folder = path("out");
        request.count = count;
        return takeShots(request);
    }

    QTemporaryDir temp;
};

// Reads in binary, so pictures can be compared byte for byte. A file that is missing and one that
// is empty both give an empty string.
std::string readAll(const fs::path& file) {
    std::ostringstream bytes;
    bytes << std::ifstream(file, std::ios::binary).rdbuf();
    return bytes.str();
}

TEST_F(VideoShots, EachPictureIsTheFrameOnScreenAtItsMoment) {
    // Every frame is a grey of its own (luma 2 × frame number); key frames only every two seconds, with
    // B-frames, so a picture between them must be decoded forward from the key frame before it.
    const fs::path video = path("ramp.mkv");
    ASSERT_TRUE(test::makeVideo(
        video, "nullsrc=size=64x48:rate=25:duration=4,format=yuv420p,geq=lum=N*2:cb=128:cr=128"));
    const ShotsTaken taken = take(video, 6);
    ASSERT_EQ(taken.error, "");
    ASSERT_EQ(taken.files.size(), 6u);
    // The name is made of the video's stem and the picture's moment. The checks below rely on
    // this, as they read the moment back from the name.
    EXPECT_EQ(taken.files[0].filename().string(), "ramp 00-00-00.500.png");
    for (const fs::path& file : taken.files) {
        const QImage picture = test::loaded(file);
        ASSERT_EQ(picture.size(), QSize(64, 48)) << file;
        // A frame stays on screen until the next one starts, so the moment is rounded down: 0.5 s
        // × 25 = 12.5 gives frame 12. The small addition keeps a moment exactly on a frame's start
        // from falling to the frame before through floating-point error.
        const int frame = static_cast<int>(std::floor(test::momentOf(file) * 25 + 1e-6));
        // Frame 12 has luma 24, so (24 - 16) × 255 / 219 = 9.3. The formula goes below zero for
        // frames before the 8th, which real pictures show as plain black; the first moment, at
        // frame 12, is already past them.
        const double expected = (2.0 * frame - 16) * 255 / 219; // limited-range luma as full-range grey
        // Row 24 and byte 96 are the middle of the 64x48 picture: at three bytes a pixel, byte 96
        // is the red of pixel 32.
        EXPECT_NEAR(picture.constScanLine(24)[96], expected, 2.5) << file << " should be frame " << frame;
    }
    EXPECT_EQ(outFiles().size(), 6u);
}

TEST_F(VideoShots, AnamorphicVideoIsStretchedAndRotatedVideoTurned) {
    // Pixels wider than high lower the height: 576 × 45/64 = 405 at the full width of 720.
    // Narrower ones lower the width: 720 × 8/9 = 640. Quarter turns swap the sides, but a half
    // turn keeps 320x240, so only the comparison of pixels can tell whether it was applied.
    const struct {
        const char* name;
        const char* source;
        const char* tag; // metadata set on a copy of the stream
        QSize size;
    } cases[] = {
        {"pal.mkv", "testsrc=size=720x576:rate=25:duration=1,setsar=64/45", nullptr, {720, 405}},
        {"wide.mkv", "testsrc=size=720x480:rate=25:duration=1,setsar=8/9", nullptr, {640, 480}},
        {"turned.mp4", "testsrc=size=320x240:rate=25:duration=1", "rotate=90", {240, 320}},
        {"upside.mp4", "testsrc=size=320x240:rate=25:duration=1", "rotate=180", {320, 240}},
        {"left.mp4", "testsrc=size=320x240:rate=25:duration=1", "rotate=270", {240, 320}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path video = path(c.name);
        // Rotation takes two steps: the video is encoded plainly, then copied without re-encoding
        // while the tag is set on the copy. The pixels stay unturned in the file, and turning them
        // is left to whoever reads the tag.
        if (c.tag) {
            const fs::path plain = path(std::string("plain-") + c.name);
            ASSERT_TRUE(test::makeVideo(plain, c.source));
            ASSERT_TRUE(test::ffmpegMade(video, "-i " + test::shellQuoted(plain.string()) +
                                                    " -c copy -metadata:s:v:0 " + c.tag));
        } else {
            ASSERT_TRUE(test::makeVideo(video, c.source));
        }
        const ShotsTaken taken = take(video, 1);
        ASSERT_EQ(taken.error, "");
        ASSERT_EQ(taken.files.size(), 1u);
        const QImage picture = test::loaded(taken.files[0]);
        EXPECT_EQ(picture.size(), c.size);
        // ffmpeg shows the same frame the same way up (and scaled alike).
        const double moment = std::floor(test::momentOf(taken.files[0]) * 25) / 25;
        // The moment was rounded down to the start of its frame, for example 0.5 s to 0.48 s, so
        // ffmpeg is asked for the frame that is on screen at the picture's moment.
        QImage reference = test::ffmpegFrame(video, moment, path(std::string("ref-") + c.name + ".png"));
        // The reference may come without the aspect correction, such as 720x576 against a picture
        // of 720x405. Scaling without an aspect mode stretches it to exactly the picture's size.
        if (reference.size() != picture.size())
            reference = reference.scaled(picture.size());
        EXPECT_LT(test::meanDifference(picture, reference), 6);
        EXPECT_GT(test::meanDifference(picture, reference.mirrored(true, true)), 20) << "upside down";
    }
}

// The spread of a picture's light: its darkest and brightest channel values, and the most saturated pixel.
struct Spread {
    // The starting values are the opposite extremes, so the first pixel replaces them. An empty
    // picture would keep 255, 0 and 0.
    int darkest = 255;
    int brightest = 0;
    int saturation = 0;
};

// Works on pictures of three bytes a pixel, in the order red, green, blue. Each row is fetched by
// constScanLine because QImage pads rows, so the bytes of one row need not follow directly on
// those of the last.
Spread spreadOf(const QImage& picture) {
    Spread spread;
    for (int y = 0; y < picture.height(); ++y) {
        const uchar* row = picture.constScanLine(y);
        for (int x = 0; x < picture.width(); ++x) {
            const int r = row[x * 3], g = row[x * 3 + 1], b = row[x * 3 + 2];
            spread.darkest = std::min({spread.darkest, r, g, b});
            spread.brightest = std::max({spread.brightest, r, g, b});
            // Saturation is the distance between a pixel's largest and smallest channel: (200, 40,
            // 90) gives 160 and any grey gives 0. The maximum over the picture is kept, so one
            // vivid area is enough.
            spread.saturation = std::max(spread.saturation, std::max({r, g, b}) - std::min({r, g, b}));
        }
    }
    return spread;
}

TEST_F(VideoShots, TenBitAndHdrVideoGiveOrdinaryPicturesThatAreNotWashedOut) {
    const std::string source = "testsrc=size=320x240:rate=25:duration=1";
    const fs::path eight = path("eight.mkv");
    ASSERT_TRUE(test::makeVideo(eight, source));
    const ShotsTaken ordinary = take(eight, 1);
    ASSERT_EQ(ordinary.error, "");
    // The 8-bit video of the same source is the yardstick for the ordinary 10-bit cases below.
    const QImage reference = test::loaded(ordinary.files[0]);

    // The first two cases are ordinary 10-bit video, without and with BT.709 tags. The last two
    // carry BT.2020 tags with the PQ and HLG transfer curves; they have no 8-bit picture to match,
    // so the spread of their light alone is judged.
    const struct {
        const char* name;
        const char* tags;
    } cases[] = {
        {"ten.mkv", "-pix_fmt yuv420p10le"},
        {"ten709.mkv", "-vf scale=out_color_matrix=bt709:out_range=tv -pix_fmt yuv420p10le -colorspace bt709 "
                       "-color_primaries bt709 -color_trc bt709"},
        {"pq.mkv", "-pix_fmt yuv420p10le -colorspace bt2020nc -color_primaries bt2020 -color_trc smpte2084"},
        {"hlg.mkv",
         "-pix_fmt yuv420p10le -colorspace bt2020nc -color_primaries bt2020 -color_trc arib-std-b67"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path video = path(c.name);
        ASSERT_TRUE(test::makeVideo(video, source, c.tags));
        const ShotsTaken taken = take(video, 1);
        ASSERT_EQ(taken.error, "");
        ASSERT_EQ(taken.files.size(), 1u);
        const QImage picture = test::loaded(taken.files[0]);
        ASSERT_EQ(picture.size(), QSize(320, 240));
        // The test pattern holds black, white and strong colours, so a good picture must reach
        // near both ends of the range and keep some vivid pixels. Lifted blacks, dimmed whites and
        // faded colours each fail a bound of their own.
        const Spread spread = spreadOf(picture);
        EXPECT_LT(spread.darkest, 20) << "black is grey: washed out";
        EXPECT_GT(spread.brightest, 200) << "white is dim";
        EXPECT_GT(spread.saturation, 120) << "colours are faded";
        // The case's name chooses this check: "ten.mkv" and "ten709.mkv" match, the other two do
        // not. Renaming a case can add or drop the comparison.
        if (std::string(c.name).starts_with("ten")) { // SDR: the 8-bit picture of the same frame
            EXPECT_LT(test::meanDifference(picture, reference), 4);
        }
    }
}

TEST_F(VideoShots, BadInputFailsNamingTheCauseAndWritesNothing) {
    ASSERT_TRUE(test::makeVideo(path("long.mkv"), "testsrc=size=160x120:rate=25:duration=6"));
    // Cut after the first two seconds: the later moments have no frames.
    {
        // The first third of the bytes keeps the start of the container, so the file still opens
        // as a video and the failure comes from the frames that are gone.
        const std::string whole = readAll(path("long.mkv"));
        std::ofstream(path("cut.mkv"), std::ios::binary) << whole.substr(0, whole.size() / 3);
    }
    // 0.2 s at 25 frames a second is five frames: too few for six pictures, enough for the four
    // asked for at the end of the test.
    ASSERT_TRUE(test::makeVideo(path("short.mkv"), "testsrc=size=160x120:rate=25:duration=0.2"));
    ASSERT_TRUE(test::ffmpegMade(path("sound.mka"), "-f lavfi -i sine=duration=2 -c:a flac"));
    std::ofstream(path("text.mkv")) << "not a video at all\n";
    // A playlist posing as a video would open other files; so would an image sequence.
    std::ofstream(path("playlist.mkv")) << "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n"
                                        << path("long.mkv").string() << "\n#EXT-X-ENDLIST\n";
    std::ofstream(path("list.mp4")) << "ffconcat version 1.0\nfile '" << path("long.mkv").string() << "'\n";
    ASSERT_TRUE(test::ffmpegMade(path("picture.png"), "-f lavfi -i testsrc=size=160x120 -frames:v 1"));
    std::ofstream(path("empty.mp4"));
    fs::create_directories(path("folder.mkv"));

    // `cause` is a part of the expected message, not the whole. The counts 0 and 51 lie just
    // outside the permitted 1 to 50, and are tried on a good video so that nothing but the count
    // can be at fault.
    const struct {
        const char* name;
        int count;
        const char* cause;
    } cases[] = {
        {"missing.mkv", 6, "нет файла"}, {"folder.mkv", 6, "не файл"},
        {"text.mkv", 6, "не видео"},     {"empty.mp4", 6, "не видео"},
        {"sound.mka", 6, "нет видео"},   {"short.mkv", 6, "слишком короткое для 6 снимков"},
        {"cut.mkv", 6, "обрезан"},       {"long.mkv", 0, "от 1 до 50"},
        {"long.mkv", 51, "от 1 до 50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ShotsTaken taken = take(path(c.name), c.count);
        EXPECT_NE(taken.error.find(c.cause), std::string::npos) << taken.error;
        EXPECT_TRUE(taken.files.empty());
        // A failure must not pass for a cancellation; the two are reported separately.
        EXPECT_FALSE(taken.cancelled);
        // Nothing clears the folder between cases, so a file left by one of them fails the later
        // ones as well.
        EXPECT_EQ(outFiles(), std::vector<std::string>{}) << "something was left behind";
    }
    // This run succeeds and writes four pictures, so it has to come after the loop that expects an
    // empty folder.
    EXPECT_EQ(take(path("short.mkv"), 4).error, "") << "five frames are enough for four pictures";
}

TEST_F(VideoShots, CancelledRunsLeaveNothingBehind) {
    const fs::path video = path("clip.mkv");
    ASSERT_TRUE(test::makeVideo(video, "testsrc=size=160x120:rate=25:duration=2"));
    ShotRequest request{video, path("out"), 6};
    std::atomic<bool> cancelled{false};
    std::vector<int> seen;
    // The callback raises the flag from inside the run, at the third picture, so the stop falls at
    // the same point each time without a second thread or any timing.
    const ShotsTaken taken = takeShots(
        request,
        [&](int done, int total) {
            seen.push_back(done);
            EXPECT_EQ(total, 6);
            if (done == 3)
                cancelled = true;
        },
        &cancelled);
    EXPECT_TRUE(taken.cancelled);
    EXPECT_TRUE(taken.files.empty());
    // Progress begins with a call for 0, before any picture is done. No call with 4 follows, so
    // the flag is noticed before another picture is reported.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
    // The pictures already finished when the flag was raised must be gone too, not just the one in
    // progress.
    EXPECT_EQ(outFiles(), std::vector<std::string>{});
}

// Pictures of a run before, and links someone planted where the pictures go: nothing is ever written
// through a link, and an existing picture is replaced only when asked, as a file of its own.
TEST_F(VideoShots, PlantedLinksAreNeverWrittenThroughAndPicturesReplacedOnlyWhenAsked) {
    const fs::path video = path("clip.mkv");
    ASSERT_TRUE(test::makeVideo(video, "testsrc=size=160x120:rate=25:duration=2"));
    // A first, ordinary run supplies the exact names and bytes the later runs must give, so the
    // test need not work out the names itself. The bytes are read into memory before the loop
    // deletes the folder.
    const ShotsTaken first = take(video, 2);
    ASSERT_EQ(first.error, "");
    ASSERT_EQ(first.files.size(), 2u);
    const fs::path one = first.files[0], two = first.files[1];
    const std::string pictures[] = {readAll(one), readAll(two)};
    std::ofstream(path("secret")) << "the member's own";

    const struct {
        const char* name;
        bool replace;
        bool linkAtPicture; // else the picture stays, and only its ".part" name is a planted link
        const char* error;
    } cases[] = {
        {"link at the picture", false, true, "файл уже есть: "},
        {"link at the picture, replaced", true, true, ""},
        {"link beside the picture", false, false, "файл уже есть: "},
        {"link beside the picture, replaced", true, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all deletes links themselves and does not follow them, so "secret" outlives the
        // clean-up between cases.
        fs::remove_all(path("out"));
        fs::create_directories(path("out"));
        if (c.linkAtPicture) {
            // The two links catch different faults: writing through the first would change an
            // existing file, and writing through the second would create "nowhere", which does not
            // exist.
            fs::create_symlink(path("secret"), one);
            fs::create_symlink(path("nowhere"), two);
        } else {
            std::ofstream(one, std::ios::binary) << "older";
            std::ofstream(two, std::ios::binary) << "older";
        }
        // The += works on a temporary copy of the path, so `one` keeps its own name for the checks
        // below.
        fs::create_symlink(path("secret"), fs::path(one) += ".part");
        fs::create_symlink(path("secret"), fs::path(two) += ".part");
        ShotRequest request{video, path("out"), 2};
        request.replace = c.replace;
        const ShotsTaken taken = takeShots(request);
        EXPECT_EQ(readAll(path("secret")), "the member's own");
        // symlink_status looks at the name itself without following links, so this shows that
        // nothing at all was created there.
        EXPECT_FALSE(fs::exists(fs::symlink_status(path("nowhere"))));
        // The same four names are expected in every case: the planted ".part" links stay where
        // they are even in a successful run, and no other working file remains.
        EXPECT_EQ(outFiles(), (std::vector<std::string>{"clip 00-00-00.png", "clip 00-00-00.png.part",
                                                        "clip 00-00-01.png", "clip 00-00-01.png.part"}))
            << "left over";
        if (c.replace) {
            EXPECT_EQ(taken.error, "");
            EXPECT_EQ(taken.files, (std::vector<fs::path>{one, two}));
            // A plain status would follow a link to "secret" and report a regular file.
            // symlink_status proves that the link itself was replaced by a real picture.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(one)));
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(two)));
            // The same video and count must give the same bytes as the first run, so neither the
            // "older" contents nor a half-written picture would pass.
            EXPECT_EQ(readAll(one), pictures[0]);
            EXPECT_EQ(readAll(two), pictures[1]);
        } else {
            EXPECT_TRUE(taken.error.starts_with(c.error)) << taken.error;
            // The error reports the first picture in the way, although both names are taken.
            EXPECT_EQ(taken.existing, one);
            EXPECT_TRUE(taken.files.empty());
            // A refused run leaves what it found: the link is still a link, and the older picture
            // is still a file.
            EXPECT_EQ(fs::is_symlink(one), c.linkAtPicture);
        }
    }
}

// A folder or a picture that cannot be written says why, in the member's words, whether the pictures
// are new or replace others.
TEST_F(VideoShots, WhatCannotBeWrittenSaysWhy) {
    ASSERT_TRUE(test::makeVideo(path("clip.mkv"), "testsrc=size=160x120:rate=25:duration=2"));
    // A picture's name is the video's and its moment: past the 255 bytes a file name may have.
    const std::string longName = std::string(245, 'x') + ".mkv";
    // The video's own name is 245 + 4 = 249 bytes and fits. A picture's adds the 13 of "
    // 00-00-00.png" to the 245, making 258, so the failure arises only when a picture is written.
    fs::copy_file(path("clip.mkv"), path(longName));
    std::ofstream(path("not-a-folder")) << "a file where the folder should be";
    const struct {
        std::string video, folder, error;
    } cases[] = {
        {"clip.mkv", "not-a-folder",
         "не создать папку " + path("not-a-folder").string() + ": часть пути — не папка"},
        {longName, "out",
         "не записать " + path("out").string() + "/" + std::string(245, 'x') +
             " 00-00-00.png: слишком длинное имя"},
    };
    for (const auto& c : cases) {
        // Both ways of writing are tried, since new pictures and replacements must give the same
        // words for the same cause.
        for (const bool replace : {false, true}) {
            SCOPED_TRACE(c.folder + (replace ? ", replacing" : ", new"));
            ShotRequest request{path(c.video), path(c.folder), 2};
            request.replace = replace;
            const ShotsTaken taken = takeShots(request);
            // The message is compared whole, so the path and the reason are both fixed by this
            // test.
            EXPECT_EQ(taken.error, c.error);
            EXPECT_TRUE(taken.files.empty());
            EXPECT_EQ(outFiles(), std::vector<std::string>{}) << "something was left behind";
        }
    }
}

// A run that fails or is stopped removes what it wrote, never the pictures of the same names that were
// there before, not even when it was to replace them.
TEST_F(VideoShots, AFailedOrStoppedRunKeepsThePicturesThatWereThere) {
    const fs::path video = path("film.mkv");
    ASSERT_TRUE(test::makeVideo(video, "testsrc=size=160x120:rate=25:duration=6"));
    const ShotsTaken whole = take(video, 6);
    ASSERT_EQ(whole.files.size(), 6u);
    const std::vector<std::string> names = outFiles();
    // The pictures get contents no run would write, so the checks at the end can tell an untouched
    // file from one written again with the same picture.
    for (const fs::path& file : whole.files)
        std::ofstream(file, std::ios::binary) << "older";
    const std::string bytes = readAll(video);
    std::ofstream(path("film-cut.mkv"), std::ios::binary) << bytes.substr(0, bytes.size() / 3);
    const fs::path cutCopy = path("cut/film.mkv"); // the same name, so the same pictures
    // The cut copy needs a folder of its own, because a file named film.mkv already lies in the
    // main one. rename does not create folders, so this one is made first.
    fs::create_directories(cutCopy.parent_path());
    fs::rename(path("film-cut.mkv"), cutCopy);

    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stopped" : "failed");
        ShotRequest request{stop ? video : cutCopy, path("out"), 6};
        // Without this, both runs would be refused for the pictures already there, and neither the
        // stop nor the cut would be put to the test.
        request.replace = true;
        std::atomic<bool> cancelled{false};
        const ShotsTaken taken = takeShots(
            request,
            [&](int done, int) {
                // Only the stopped run raises the flag. The other is left to fail by itself when
                // it asks for frames beyond the cut.
                if (stop && done == 3)
                    cancelled = true;
            },
            &cancelled);
        // A stopped run has an error text as well, so `cancelled` is what tells the two endings
        // apart.
        EXPECT_NE(taken.error, "");
        EXPECT_EQ(taken.cancelled, stop);
        EXPECT_EQ(outFiles(), names) << "something was left behind";
        for (const fs::path& file : whole.files)
            EXPECT_EQ(readAll(file), "older") << file;
    }
}

} // namespace
} // namespace relquill
