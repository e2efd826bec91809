// Where screenshots are taken, how they are named, their display size, turning and tone mapping.
#include "shots/picture.h"
#include "shots/shot_plan.h"
#include "shots/tone_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace relquill {
namespace {

// Checks the arithmetic behind a screenshot without decoding any video: which moments are taken,
// what the files are called, how large a picture is shown, how it is turned and how HDR levels
// become 8-bit ones. Many of the tests are tables of inputs and expected results, and a failing
// row is named by its input. The moments computed for a length go on into the check that they fall
// on different frames, while tone mapping is tried one pixel at a time. The tests share no state,
// so their order does not matter.
TEST(ShotMoments, EvenlySpacedBetweenTheEdgesWithNoneForNothing) {
    const std::vector<double> six = shotMoments(100, 6);
    ASSERT_EQ(six.size(), 6u);
    // 5 s are left out at either end of 100 s, and the other 90 s fall into six parts of 15 s.
    // Each moment is the middle of its part: 12.5, 27.5 and so on to 87.5.
    for (std::size_t i = 0; i < six.size(); ++i)
        EXPECT_NEAR(six[i], 5 + 15 * (i + 0.5), 1e-9) << i;
    ASSERT_EQ(shotMoments(100, 1).size(), 1u);
    EXPECT_NEAR(shotMoments(100, 1)[0], 50, 1e-9);
    EXPECT_TRUE(shotMoments(0, 6).empty());
    EXPECT_TRUE(shotMoments(100, 0).empty());
    EXPECT_TRUE(shotMoments(std::nan(""), 6).empty());
}

TEST(ShotMoments, AVideoTooShortGivesFramesTwice) {
    EXPECT_TRUE(momentsAreDistinctFrames(shotMoments(10, 6), 25));
    // 0.18 s in six parts puts the moments 0.03 s apart, less than the 0.04 s that a frame lasts.
    EXPECT_FALSE(momentsAreDistinctFrames(shotMoments(0.2, 6), 25)); // five frames for six pictures
    EXPECT_FALSE(momentsAreDistinctFrames(shotMoments(10, 6), 0));   // no frame rate: no frames known
}

TEST(ShotFileName, NamedAfterTheVideoAndTheMoment) {
    // 3723 s is 1 h, 2 min and 3 s. Each character that file systems may refuse becomes one
    // underscore, and a moment before the start counts as zero.
    const struct {
        const char* stem;
        double seconds;
        bool millis;
        const char* name;
    } cases[] = {
        {"Фильм.2020", 754.4, false, "Фильм.2020 00-12-34.png"},
        {"Film", 3723, false, "Film 01-02-03.png"},
        {"Film", 1.25, true, "Film 00-00-01.250.png"},
        {"a:b/c\\d?*\"<>|", 0, false, "a_b_c_d______ 00-00-00.png"},
        {"Film", -3, false, "Film 00-00-00.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shotFileName(c.stem, c.seconds, c.millis), c.name) << c.stem;
    // Two moments in one second would give the same name without milliseconds.
    EXPECT_TRUE(momentsShareASecond({0.5, 0.9}));
    EXPECT_FALSE(momentsShareASecond({0.5, 1.1, 2.0}));
}

TEST(DisplaySize, CorrectedBySampleAspectRatioWithoutEnlargingThenTurned) {
    // The longer way is shrunk and the other kept: 720x576 at 64:45 becomes 576 * 45 / 64 = 405
    // high, and 720x480 at 8:9 becomes 720 * 8 / 9 = 640 wide. A ratio with a zero in it, or one
    // as extreme as 100:1 here, counts as square. Odd turns swap the sides last.
    const struct {
        int width, height, sarNum, sarDen, turns;
        PictureSize size;
    } cases[] = {
        {720, 576, 64, 45, 0, {720, 405}},   {720, 576, 16, 15, 0, {720, 540}},
        {1440, 1080, 4, 3, 0, {1440, 810}},  {720, 480, 8, 9, 0, {640, 480}},
        {1920, 1080, 1, 1, 0, {1920, 1080}}, {1920, 1080, 0, 1, 0, {1920, 1080}},
        {1920, 1080, 1, 0, 0, {1920, 1080}}, {320, 240, 100, 1, 0, {320, 240}},
        {1920, 1080, 1, 1, 1, {1080, 1920}}, {720, 576, 64, 45, 3, {405, 720}},
        {320, 240, 1, 1, 2, {320, 240}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(displaySize(c.width, c.height, c.sarNum, c.sarDen, c.turns), c.size)
            << c.width << "x" << c.height << " " << c.sarNum << ":" << c.sarDen << " turned " << c.turns;
}

TEST(DisplaySize, RotationOfTheDisplayMatrixInClockwiseQuarterTurns) {
    // The matrix counts degrees anticlockwise, so the sign flips: -90 is one turn and 270 is -270,
    // again one. Near angles are rounded, and NaN has to be caught before it becomes an integer.
    const struct {
        double degrees;
        int turns;
    } cases[] = {{0, 0}, {-90, 1}, {90, 3}, {180, 2}, {-180, 2}, {-89.9, 1}, {270, 1}, {std::nan(""), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(clockwiseQuarterTurns(c.degrees), c.turns) << c.degrees;
}

TEST(Picture, TurnsClockwise) {
    // A B C
    // D E F
    Picture picture{3, 2, {}};
    // Each letter fills all three channels of its pixel, so a turn that moved bytes instead of
    // whole pixels would show.
    for (std::uint8_t c : {'A', 'B', 'C', 'D', 'E', 'F'})
        picture.rgb.insert(picture.rgb.end(), {c, c, c});
    const auto letters = [](const Picture& p) {
        std::string text;
        for (std::size_t i = 0; i < p.rgb.size(); i += 3)
            text += static_cast<char>(p.rgb[i]);
        return std::to_string(p.width) + "x" + std::to_string(p.height) + " " + text;
    };
    EXPECT_EQ(letters(turnedClockwise(picture, 0)), "3x2 ABCDEF");
    // The left column read upwards, D then A, becomes the top row.
    EXPECT_EQ(letters(turnedClockwise(picture, 1)), "2x3 DAEBFC");
    EXPECT_EQ(letters(turnedClockwise(picture, 2)), "3x2 FEDCBA");
    EXPECT_EQ(letters(turnedClockwise(picture, 3)), "2x3 CFBEAD");
}

// One pixel of 16-bit R'G'B' tone-mapped.
std::vector<int> mapped(std::uint16_t r, std::uint16_t g, std::uint16_t b, HdrTransfer transfer) {
    const std::uint16_t pixel[3] = {r, g, b};
    const Picture picture = toneMapped(pixel, 1, 1, transfer);
    // Widened to int so that a failed comparison prints numbers and not characters.
    return {picture.rgb[0], picture.rgb[1], picture.rgb[2]};
}

TEST(ToneMap, BlackStaysBlackWhiteIsGreyAndHighlightsRollOff) {
    // PQ code values (of 65535) for 203 (reference white), 1 000 and 10 000 cd/m².
    const std::uint16_t pqWhite = 38055, pq1000 = 49271, pqPeak = 65535;
    for (HdrTransfer transfer : {HdrTransfer::Pq, HdrTransfer::Hlg})
        EXPECT_EQ(mapped(0, 0, 0, transfer), (std::vector<int>{0, 0, 0}));
    const std::vector<int> white = mapped(pqWhite, pqWhite, pqWhite, HdrTransfer::Pq);
    EXPECT_NEAR(white[0], 190, 15) << "reference white is an ordinary bright grey";
    EXPECT_EQ(white[0], white[1]);
    EXPECT_EQ(white[1], white[2]);
    // Nearly white already at a tenth of the peak: what lies above is squeezed into the last few
    // levels.
    EXPECT_GE(mapped(pq1000, pq1000, pq1000, HdrTransfer::Pq)[0], 250);
    EXPECT_EQ(mapped(pqPeak, pqPeak, pqPeak, HdrTransfer::Pq)[0], 255);
    EXPECT_GE(mapped(65535, 65535, 65535, HdrTransfer::Hlg)[0], 250);

    int last = -1;
    for (int code = 0; code <= 65535; code += 1024) {
        const int level = mapped(code, code, code, HdrTransfer::Pq)[0];
        // Equal neighbours are allowed, as bright codes may share a level, but a brighter code
        // must not come out darker.
        EXPECT_GE(level, last) << code;
        last = level;
    }
}

TEST(ToneMap, SaturatedColoursKeepTheirHue) {
    const std::uint16_t on = 38055; // reference white
    const std::vector<int> red = mapped(on, 0, 0, HdrTransfer::Pq);
    EXPECT_GT(red[0], 150);
    EXPECT_LT(red[1], 30);
    EXPECT_LT(red[2], 30);
    // The same code under HLG is merely a signal of about 0.58, not reference white, hence the
    // lower bound for the main channel.
    const std::vector<int> green = mapped(0, on, 0, HdrTransfer::Hlg);
    EXPECT_GT(green[1], 120);
    EXPECT_LT(green[0], 30);
    EXPECT_LT(green[2], 30);
}

} // namespace
} // namespace relquill
