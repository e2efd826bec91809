#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace relquill {

// How many screenshots a release gets unless its field or section says otherwise.
inline constexpr int kDefaultShotCount = 6;
// The most a field, a section or the command line may ask for.
inline constexpr int kMostShots = 50;
// The share of the video left out at each end (titles and credits).
inline constexpr double kShotEdgeShare = 0.05;

// `count` moments (seconds) evenly spaced over the video between its first and last few percent: the
// middle of each of `count` equal parts. Empty when `duration` or `count` is not positive.
std::vector<double> shotMoments(double duration, int count);

// The frame rate of a video that states none, from the time stamps of its first frames (in any order,
// `secondsPerTick` each): one over their middle spacing, so that a frame shown longer or a gap does
// not count. 0 when fewer than two of them differ.
double frameRateOfTimeStamps(std::vector<long long> stamps, double secondsPerTick);

// Whether the moments fall on `count` different frames of a video of `frameRate` frames a second.
bool momentsAreDistinctFrames(const std::vector<double>& moments, double frameRate);

// The screenshot's file name: the video's name without its ending and the moment, "Film 00-12-34.png";
// with milliseconds ("Film 00-00-01.250.png") when `withMilliseconds` (moments less than a second apart).
// Characters a file name cannot hold on any system become "_".
std::string shotFileName(std::string_view videoStem, double seconds, bool withMilliseconds);

// Whether two of `moments` share a whole second (so their file names need milliseconds).
bool momentsShareASecond(const std::vector<double>& moments);

struct PictureSize {
    int width = 0;
    int height = 0;
    bool operator==(const PictureSize&) const = default;
};

// The largest frame decoded: the largest picture the highest levels of H.264, HEVC and AV1 allow
// (8192×4352), and no side longer than 16384. A larger coded size is refused before decoding.
inline constexpr int kMostCodedSide = 16384;
inline constexpr long long kMostCodedPixels = 8192LL * 4352;
// The largest screenshot: its longest side and its area (about 40 megapixels).
inline constexpr int kMostPictureSide = 8192;
inline constexpr long long kMostPicturePixels = 40'000'000;

// Whether a frame of `width`×`height` may be decoded (positive and within the bounds above).
bool codedSizeIsSane(int width, int height);

// The size a screenshot of a frame of `width`×`height` is made at: the sample aspect ratio corrected
// without enlarging, by narrowing the width (8:9 gives 640×480 of 720×480) or lowering the height
// (720×576 at 64:45 gives 720×405); then scaled down, keeping its shape, to at most kMostPictureSide on
// the longest side and kMostPicturePixels in all; then turned by `clockwiseQuarterTurns`. A ratio that
// is unknown (a zero) counts as square pixels; an absurd one (beyond 1:8 or 8:1) too.
PictureSize displaySize(int width, int height, int sarNum, int sarDen, int clockwiseQuarterTurns);

// The quarter turns (0..3) clockwise that show a frame upright, from a display matrix's rotation
// (degrees counter-clockwise, as FFmpeg reports it); the nearest quarter turn.
int clockwiseQuarterTurns(double counterClockwiseDegrees);

} // namespace relquill
