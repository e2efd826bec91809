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

// The size a player shows a frame of `width`×`height` at: the width stretched by the sample aspect ratio
// (720×576 at 64:45 gives 1024×576), then turned by `clockwiseQuarterTurns`. A ratio that is unknown
// (a zero) counts as square pixels; an absurd one (beyond 1:8 or 8:1) too.
PictureSize displaySize(int width, int height, int sarNum, int sarDen, int clockwiseQuarterTurns);

// The quarter turns (0..3) clockwise that show a frame upright, from a display matrix's rotation
// (degrees counter-clockwise, as FFmpeg reports it); the nearest quarter turn.
int clockwiseQuarterTurns(double counterClockwiseDegrees);

} // namespace relquill
