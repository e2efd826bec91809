// Screenshots of videos made to cost too much: anamorphic and huge frames, and many streams.
#include "shot_videos.h"
#include "shots/video_shots.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace relquill {
namespace {

namespace fs = std::filesystem;

// Fixture that gives each test a temporary folder of its own, which QTemporaryDir deletes with the
// fixture. Source videos lie directly in it and pictures go to its "out" subfolder, so what a run
// wrote can be checked apart from its input.
struct BoundedVideo : ::testing::Test {
    void SetUp() override {
        if (!test::haveFfmpeg())
            GTEST_SKIP() << "no ffmpeg to make test videos with";
        ASSERT_TRUE(temp.isValid());
    }
    fs::path path(const std::string& name) const { return fs::path(temp.path().toStdString()) / name; }

    ShotsTaken take(const fs::path& video, int count) {
        return takeShots(ShotRequest{video, path("out"), count});
    }

    // The error_code form of the iterator equals the end iterator when the folder cannot be
    // opened, so an "out" that was never created counts as nothing written, just like an empty
    // one.
    bool nothingWritten() const {
        std::error_code error;
        return fs::directory_iterator(path("out"), error) == fs::directory_iterator();
    }

    QTemporaryDir temp;
};

// One picture of `video`, checked against the frame ffmpeg shows there brought to the same size.
void expectPicture(const fs::path& video, const ShotsTaken& taken, QSize size, const fs::path& reference) {
    // An ASSERT here returns from this helper alone: the calling loop goes on to clean up and try
    // its next case.
    ASSERT_EQ(taken.error, "");
    ASSERT_EQ(taken.files.size(), 1u);
    const QImage picture = test::loaded(taken.files[0]);
    EXPECT_EQ(picture.size(), size);
    const QImage shown = test::ffmpegFrame(video, 0.5, reference);
    ASSERT_FALSE(shown.isNull());
    // The comparison is pixel by pixel, so the reference is stretched to exactly the picture's
    // size, whatever its own proportions.
    const QImage alike = shown.scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(test::meanDifference(picture, alike), 8);
    // Mirroring both ways is a half turn. A blank or even picture would look the same after it, so
    // this bound proves that the closeness above means something.
    EXPECT_GT(test::meanDifference(picture, alike.mirrored(true, true)), 20) << "not the same picture";
}

TEST_F(BoundedVideo, AspectIsCorrectedWithoutEnlargingAndLongPicturesAreScaledDown) {
    // Expected sizes: 512 × 5/39 = 65.6, so 66 rows at the full width of 256; 96 × 1/2 = 48
    // columns at the full height. The plain long frame is halved both ways, from 16384x32 to
    // 8192x16, while the anamorphic one reaches 8192 by its aspect alone and keeps its 64 rows.
    const struct {
        const char* name;
        const char* source;
        const char* codec;
        QSize size;
    } cases[] = {
        // Pixels 7.8 times wider than high: the height is lowered, never the width multiplied.
        {"tall.mkv", "testsrc=size=256x512:rate=25:duration=1,setsar=39/5", "libx264", {256, 66}},
        {"narrow.mkv", "testsrc=size=96x64:rate=25:duration=1,setsar=1/2", "libx264", {48, 64}},
        {"long.mkv", "testsrc=size=16384x32:rate=25:duration=1", "mjpeg", {8192, 16}},
        {"long-anamorphic.mkv", "testsrc=size=16384x64:rate=25:duration=1,setsar=1/2", "mjpeg", {8192, 64}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path video = path(c.name);
        ASSERT_TRUE(
            test::ffmpegMade(video, "-f lavfi -i " + test::shellQuoted(c.source) + " -c:v " + c.codec));
        expectPicture(video, take(video, 1), c.size, path(std::string("ref-") + c.name + ".png"));
        fs::remove_all(path("out"));
    }
}

TEST_F(BoundedVideo, FramesTooLargeToDecodeAreRefusedNamingTheFile) {
    // The two frames are too large in different ways. 16400x16 is only 262,400 pixels, but wider
    // than the 16384 accepted in the test above; 8192x4368 has neither side over 16384, but comes
    // to 35,782,656 pixels.
    const struct {
        const char* name;
        const char* source;
        const char* size;
    } cases[] = {
        {"wide.mkv", "testsrc=size=16400x16:rate=25:duration=0.2", "16400×16"},
        {"huge.mkv", "color=c=gray:size=8192x4368:rate=25:duration=0.08", "8192×4368"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path video = path(c.name);
        ASSERT_TRUE(test::ffmpegMade(video, "-f lavfi -i " + test::shellQuoted(c.source) + " -c:v mjpeg"));
        const ShotsTaken taken = take(video, 1);
        EXPECT_NE(taken.error.find("кадр видео слишком велик: " + std::string(c.size)), std::string::npos)
            << taken.error;
        EXPECT_NE(taken.error.find(video.string()), std::string::npos) << taken.error;
        EXPECT_TRUE(taken.files.empty());
        // The folder is not cleared between cases, because a refused run must leave nothing in it.
        EXPECT_TRUE(nothingWritten());
    }
}

// A video of 64×48 with `audioTracks` silent tracks, the first of them before the video when
// `audioFirst`.
bool makeVideoWithTracks(const fs::path& file, int audioTracks, bool audioFirst) {
    // The order of the -map options is the order of the streams in the file. With `audioFirst` the
    // video's map is added along with the first sound track, so at least one track is needed then.
    std::string maps = audioFirst ? "" : " -map 0:v";
    for (int i = 0; i < audioTracks; ++i)
        maps += i == 0 && audioFirst ? " -map 1:a -map 0:v" : " -map 1:a";
    // The silent source has no end of its own, so -t 2 stops the file at two seconds. Mapping the
    // one silent input again and again makes a separate stream each time.
    return test::ffmpegMade(file, "-f lavfi -i testsrc=size=64x48:rate=25:duration=2 -f lavfi -i "
                                  "anullsrc=r=8000:cl=mono -t 2" +
                                      maps + " -c:v libx264 -c:a pcm_u8");
}

// The video counts as a stream too: 40 tracks make 41 streams, within the limit of 64, and 70 make
// 71, beyond it.
TEST_F(BoundedVideo, AVideoAmongManyTracksIsTakenAndFilesOfTooManyStreamsAreRefused) {
    ASSERT_TRUE(makeVideoWithTracks(path("tracks.mkv"), 40, true));
    const ShotsTaken taken = take(path("tracks.mkv"), 6);
    EXPECT_EQ(taken.error, "");
    EXPECT_EQ(taken.files.size(), 6u);
    for (const fs::path& file : taken.files)
        EXPECT_EQ(test::loaded(file).size(), QSize(64, 48)) << file;

    // The six pictures of the accepted video must go first, or the check for an empty folder at
    // the end would find them.
    fs::remove_all(path("out"));
    ASSERT_TRUE(makeVideoWithTracks(path("crowded.mkv"), 70, false));
    const ShotsTaken refused = take(path("crowded.mkv"), 6);
    EXPECT_NE(refused.error.find("больше 64 дорожек"), std::string::npos) << refused.error;
    EXPECT_NE(refused.error.find(path("crowded.mkv").string()), std::string::npos) << refused.error;
    EXPECT_TRUE(refused.files.empty());
    EXPECT_TRUE(nothingWritten());
}

} // namespace
} // namespace relquill
