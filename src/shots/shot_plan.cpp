/*
 * The arithmetic of a screenshot run, with no video access: which moments to take, whether they
 * are far enough apart, what the files are called and how large the pictures get. The functions
 * keep no state. Those that compare moments look only at neighbours, so they need them in
 * ascending order, as shotMoments gives them.
 */
#include "shots/shot_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace relquill {

std::vector<double> shotMoments(double duration, int count) {
    std::vector<double> moments;
    // Written as a negation so that a NaN duration is refused too.
    if (!(duration > 0) || count <= 0)
        return moments;
    const double start = duration * kShotEdgeShare;
    const double part = duration * (1 - 2 * kShotEdgeShare) / count;
    // For 100 seconds and 6 shots the start is 5 and each part 15, giving 12.5, 27.5 and so on to
    // 87.5.
    for (int i = 0; i < count; ++i)
        moments.push_back(start + part * (i + 0.5));
    return moments;
}

bool momentsAreDistinctFrames(const std::vector<double>& moments, double frameRate) {
    if (!(frameRate > 0))
        return false;
    for (std::size_t i = 1; i < moments.size(); ++i) {
        // At 25 frames a second, 1.00 and 1.03 both fall on frame 25, so they are not distinct.
        if (std::floor(moments[i] * frameRate) == std::floor(moments[i - 1] * frameRate))
            return false;
    }
    return true;
}

double frameRateOfTimeStamps(std::vector<long long> stamps, double secondsPerTick) {
    std::sort(stamps.begin(), stamps.end());
    std::vector<long long> spacings;
    for (std::size_t i = 1; i < stamps.size(); ++i) {
        // Equal stamps are skipped, as a spacing of zero could make the division below fail.
        if (stamps[i] > stamps[i - 1])
            spacings.push_back(stamps[i] - stamps[i - 1]);
    }
    if (spacings.empty() || !(secondsPerTick > 0))
        return 0;
    const auto middle = spacings.begin() + static_cast<std::ptrdiff_t>(spacings.size() / 2);
    // Stamps 0, 40, 80 and 160 at 0.001 seconds a tick have spacings 40, 40 and 80; the middle one
    // is 40, so the rate is 25.
    std::nth_element(spacings.begin(), middle, spacings.end());
    return 1 / (static_cast<double>(*middle) * secondsPerTick);
}

bool momentsShareASecond(const std::vector<double>& moments) {
    for (std::size_t i = 1; i < moments.size(); ++i) {
        if (std::floor(moments[i]) == std::floor(moments[i - 1]))
            return true;
    }
    return false;
}

std::string shotFileName(std::string_view videoStem, double seconds, bool withMilliseconds) {
    std::string name;
    for (const char c : videoStem) {
        // The cast keeps UTF-8 bytes above 0x7F, which are negative where char is signed, from
        // passing for control characters.
        const bool forbidden = static_cast<unsigned char>(c) < 0x20 ||
                               std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
        name += forbidden ? '_' : c;
    }
    // Rounding to milliseconds before splitting lets the carry reach the minutes: 59.9996 becomes
    // 00-01-00.000, never a 60 in the seconds.
    const long long millis = std::llround(std::max(seconds, 0.0) * 1000);
    const long long whole = millis / 1000;
    char moment[48];
    if (withMilliseconds)
        std::snprintf(moment, sizeof moment, " %02lld-%02lld-%02lld.%03lld", whole / 3600, whole / 60 % 60,
                      whole % 60, millis % 1000);
    else
        std::snprintf(moment, sizeof moment, " %02lld-%02lld-%02lld", whole / 3600, whole / 60 % 60,
                      whole % 60);
    return name + moment + ".png";
}

bool codedSizeIsSane(int width, int height) {
    // Both limits matter: 16384×2176 just passes, while 16384×16384 has allowed sides but too
    // large an area.
    return width > 0 && height > 0 && width <= kMostCodedSide && height <= kMostCodedSide &&
           static_cast<long long>(width) * height <= kMostCodedPixels;
}

PictureSize displaySize(int width, int height, int sarNum, int sarDen, int clockwiseQuarterTurns) {
    if (width <= 0 || height <= 0)
        return {};
    double w = width;
    double h = height;
    if (sarNum > 0 && sarDen > 0 && sarNum != sarDen) {
        const double ratio = static_cast<double>(sarNum) / sarDen;
        if (ratio >= 0.125 && ratio < 1)
            w *= ratio;
        else if (ratio > 1 && ratio <= 8)
            h /= ratio;
    }
    // The 1.0 prevents enlarging. For 8192×8192 the area is the tightest bound, at about 0.772,
    // and both sides become 6324.
    const double scale = std::min({1.0, kMostPictureSide / std::max(w, h),
                                   std::sqrt(static_cast<double>(kMostPicturePixels) / (w * h))});
    // Rounded down when scaled, so that the bounds hold; rounded to the nearest otherwise.
    const auto side = [scale](double length) {
        const double scaled = length * scale;
        // A very thin picture could round down to nothing, so a side is at least 1.
        return std::max(1, static_cast<int>(scale < 1 ? std::floor(scaled) : std::lround(scaled)));
    };
    const PictureSize size{side(w), side(h)};
    if (clockwiseQuarterTurns % 2 != 0)
        return {size.height, size.width};
    return size;
}

int clockwiseQuarterTurns(double counterClockwiseDegrees) {
    if (!std::isfinite(counterClockwiseDegrees))
        return 0;
    // The sign flips from counter-clockwise to clockwise: -90 gives 1, while 90 gives -1, which
    // the next line turns into 3.
    const long quarters = std::lround(-counterClockwiseDegrees / 90.0);
    return static_cast<int>(((quarters % 4) + 4) % 4);
}

} // namespace relquill
