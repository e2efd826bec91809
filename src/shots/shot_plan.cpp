#include "shots/shot_plan.h"

#include <cmath>
#include <cstdio>

namespace relquill {

std::vector<double> shotMoments(double duration, int count) {
    std::vector<double> moments;
    if (!(duration > 0) || count <= 0)
        return moments;
    const double start = duration * kShotEdgeShare;
    const double part = duration * (1 - 2 * kShotEdgeShare) / count;
    for (int i = 0; i < count; ++i)
        moments.push_back(start + part * (i + 0.5));
    return moments;
}

bool momentsAreDistinctFrames(const std::vector<double>& moments, double frameRate) {
    if (!(frameRate > 0))
        return false;
    for (std::size_t i = 1; i < moments.size(); ++i) {
        if (std::floor(moments[i] * frameRate) == std::floor(moments[i - 1] * frameRate))
            return false;
    }
    return true;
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
        const bool forbidden = static_cast<unsigned char>(c) < 0x20 ||
                               std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
        name += forbidden ? '_' : c;
    }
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

PictureSize displaySize(int width, int height, int sarNum, int sarDen, int clockwiseQuarterTurns) {
    PictureSize size{width, height};
    if (sarNum > 0 && sarDen > 0 && sarNum != sarDen) {
        const double ratio = static_cast<double>(sarNum) / sarDen;
        if (ratio >= 0.125 && ratio <= 8)
            size.width = std::max(1, static_cast<int>(std::lround(width * ratio)));
    }
    if (clockwiseQuarterTurns % 2 != 0)
        return {size.height, size.width};
    return size;
}

int clockwiseQuarterTurns(double counterClockwiseDegrees) {
    if (!std::isfinite(counterClockwiseDegrees))
        return 0;
    const long quarters = std::lround(-counterClockwiseDegrees / 90.0);
    return static_cast<int>(((quarters % 4) + 4) % 4);
}

} // namespace relquill
