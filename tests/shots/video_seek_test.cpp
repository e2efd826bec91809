// Screenshots of video in a container without an index (MPEG-TS, as on Blu-ray discs), which is sought
// by time stamps alone: each picture is still the frame on screen at its moment.
#include "shot_videos.h"
#include "shots/video_shots.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace relquill {
namespace {

namespace fs = std::filesystem;

TEST(UnindexedVideo, EachPictureIsTheFrameOnScreenAtItsMoment) {
    if (!test::haveFfmpeg())
        GTEST_SKIP() << "no ffmpeg to make test videos with";
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const fs::path folder = temp.path().toStdString();
    // Every frame is a grey of its own (luma 2 × frame number), with B-frames.
    const std::string ramp = "nullsrc=size=64x48:rate=25:duration=4,format=yuv420p,geq=lum=N*2:cb=128:cr=128";
    const struct {
        const char* name;
        const char* arguments;
    } cases[] = {
        {"one-key.ts", "-c:v libx264 -bf 2 -map 0:v"},    // a key frame at the start alone
        {"keys.ts", "-c:v libx264 -g 25 -bf 2 -map 0:v"}, // one a second
        {"sound.m2ts", "-c:v libx264 -g 50 -bf 2 -c:a mp2 -map 0:v -map 1:a"}, // sound before and between
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path video = folder / c.name;
        ASSERT_TRUE(test::ffmpegMade(video, "-f lavfi -i " + test::shellQuoted(ramp) +
                                                " -f lavfi -i sine=duration=4:sample_rate=8000 " +
                                                c.arguments + " -map_metadata -1"));
        const ShotsTaken taken = takeShots(ShotRequest{video, folder / "out", 6});
        ASSERT_EQ(taken.error, "");
        ASSERT_EQ(taken.files.size(), 6u);
        for (const fs::path& file : taken.files) {
            const QImage picture = test::loaded(file);
            ASSERT_EQ(picture.size(), QSize(64, 48)) << file;
            const int frame = static_cast<int>(std::floor(test::momentOf(file) * 25 + 1e-6));
            const double expected = (2.0 * frame - 16) * 255 / 219; // limited-range luma as full-range grey
            EXPECT_NEAR(picture.constScanLine(24)[96], expected, 2.5) << file << " should be frame " << frame;
        }
        fs::remove_all(folder / "out");
    }
}

} // namespace
} // namespace relquill
