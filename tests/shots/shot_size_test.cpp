// The bounds of a screenshot's size (frames too large to decode, pictures scaled down to a sane size),
// and the frame rate of a video that states none.
#include "shots/shot_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace relquill {
namespace {

TEST(PictureSize, AnamorphicAndHugeFramesGivePicturesOfBoundedSizeAndTheirShape) {
    const struct {
        int width, height, sarNum, sarDen, turns;
        PictureSize size;
    } cases[] = {
        {4096, 8192, 39, 5, 0, {4096, 1050}}, // never 31949×8192
        {4096, 8192, 5, 39, 0, {525, 8192}},  // narrowed
        {16384, 64, 1, 1, 0, {8192, 32}},     // the longest side bounded
        {64, 16384, 1, 1, 1, {8192, 32}},     // ... whichever way it is turned
        {16384, 1, 1, 1, 0, {8192, 1}},       // never a side of nothing
        {16384, 8192, 1, 2, 0, {6324, 6324}}, // the area bounded: 40 megapixels at most
        {10000, 5000, 1, 1, 0, {8192, 4096}}, // both bounds: the tighter one wins
        {8192, 4882, 1, 1, 0, {8192, 4882}},  // just within both
        {7680, 4320, 1, 1, 0, {7680, 4320}},  // 8K as it is
        {0, 480, 1, 1, 0, {0, 0}},            // no frame, no picture
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.sarNum << ":" << c.sarDen
                                        << " turned " << c.turns);
        const PictureSize size = displaySize(c.width, c.height, c.sarNum, c.sarDen, c.turns);
        EXPECT_EQ(size, c.size) << size.width << "x" << size.height;
        EXPECT_LE(std::max(size.width, size.height), kMostPictureSide);
        EXPECT_LE(static_cast<long long>(size.width) * size.height, kMostPicturePixels);
    }
}

TEST(PictureSize, FramesBeyondWhatCodecsAllowAreNotDecoded) {
    const struct {
        int width, height;
        bool sane;
    } cases[] = {
        {7680, 4320, true},    {8192, 4352, true},  {16384, 2176, true}, {4096, 8192, true},
        {1, 1, true},          {8192, 4353, false}, {16385, 16, false},  {16, 16385, false},
        {65535, 65535, false}, {0, 480, false},     {640, -1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codedSizeIsSane(c.width, c.height), c.sane) << c.width << "x" << c.height;
}

TEST(FrameRate, OfAVideoThatStatesNoneIsTheMiddleSpacingOfItsTimeStamps) {
    const struct {
        std::vector<long long> stamps;
        double secondsPerTick;
        double rate;
    } cases[] = {
        {{0, 3600, 7200, 10800}, 1 / 90000.0, 25},             // MPEG-TS ticks
        {{0, 7200, 3600, 14400, 10800}, 1 / 90000.0, 25},      // in decoding order, B-frames first
        {{0, 40, 80, 120, 2000, 2040}, 1 / 1000.0, 25},        // a pause is not the rate
        {{0, 33, 67, 100, 133, 167}, 1 / 1000.0, 1000.0 / 33}, // 30000/1001 on a millisecond clock
        {{0, 40, 40, 80}, 1 / 1000.0, 25},                     // a frame given twice
        {{500}, 1 / 1000.0, 0},                                // one frame: no rate
        {{500, 500}, 1 / 1000.0, 0},
        {{}, 1 / 1000.0, 0},
        {{0, 40}, 0, 0}, // no clock
    };
    for (const auto& c : cases)
        EXPECT_NEAR(frameRateOfTimeStamps(c.stamps, c.secondsPerTick), c.rate, 1e-9) << c.stamps.size();
    // Enough for moments a frame apart, where no frame rate said none could be taken.
    EXPECT_TRUE(
        momentsAreDistinctFrames(shotMoments(4, 6), frameRateOfTimeStamps({0, 3600, 7200}, 1 / 90000.0)));
}

} // namespace
} // namespace relquill
