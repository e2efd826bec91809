#include "shots/tone_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace relquill {

namespace {

constexpr double kReferenceWhite = 203.0; // cd/m² of diffuse white in HDR video
constexpr double kAssumedPeak = 1000.0;   // the mastering peak most HDR video is graded for

// Linear light in units of reference white, for each 16-bit code value.
std::vector<float> linearTable(HdrTransfer transfer) {
    std::vector<float> table(65536);
    for (std::size_t code = 0; code < table.size(); ++code) {
        const double e = static_cast<double>(code) / 65535.0;
        double nits = 0;
        if (transfer == HdrTransfer::Pq) {
            constexpr double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128;
            constexpr double c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32, c3 = 2392.0 / 4096 * 32;
            const double p = std::pow(e, 1 / m2);
            nits = 10000 * std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1 / m1);
        } else {
            constexpr double a = 0.17883277, b = 0.28466892, c = 0.55991073;
            const double scene = e <= 0.5 ? e * e / 3 : (std::exp((e - c) / a) + b) / 12;
            nits = kAssumedPeak * scene; // the system gamma is applied on brightness below
        }
        table[code] = static_cast<float>(nits / kReferenceWhite);
    }
    return table;
}

// John Hable's filmic curve, which keeps shadows and mid-tones and rolls highlights off.
double hable(double x) {
    constexpr double a = 0.15, b = 0.50, c = 0.10, d = 0.20, e = 0.02, f = 0.30;
    return (x * (a * x + c * b) + d * e) / (x * (a * x + b) + d * f) - e / f;
}

// 8-bit sRGB code for linear light 0..1, in 4096 steps.
std::array<std::uint8_t, 4097> srgbTable() {
    std::array<std::uint8_t, 4097> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        const double l = static_cast<double>(i) / 4096.0;
        const double v = l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
        table[i] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    }
    return table;
}

} // namespace

Picture toneMapped(const std::uint16_t* rgb48, int width, int height, HdrTransfer transfer) {
    static const std::vector<float> pq = linearTable(HdrTransfer::Pq);
    static const std::vector<float> hlg = linearTable(HdrTransfer::Hlg);
    static const std::array<std::uint8_t, 4097> srgb = srgbTable();
    const std::vector<float>& linear = transfer == HdrTransfer::Pq ? pq : hlg;
    const double peak = kAssumedPeak / kReferenceWhite;
    // The curve is scaled so that the assumed peak maps to white; reference white lands on about half
    // the picture's light (sRGB code 190), as on an ordinary screen.
    const double exposure = 2.0;
    const double whiteScale = 1.0 / hable(peak * exposure);

    Picture picture;
    picture.width = width;
    picture.height = height;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    picture.rgb.resize(pixels * 3);
    for (std::size_t i = 0; i < pixels; ++i) {
        double r = linear[rgb48[i * 3]];
        double g = linear[rgb48[i * 3 + 1]];
        double b = linear[rgb48[i * 3 + 2]];
        double y = 0.2627 * r + 0.6780 * g + 0.0593 * b;
        if (transfer == HdrTransfer::Hlg && y > 0) { // the system gamma of a 1 000 cd/m² display
            const double gain = std::pow(y * kReferenceWhite / kAssumedPeak, 0.2);
            r *= gain, g *= gain, b *= gain, y *= gain;
        }
        const double mapped = y > 0 ? hable(std::min(y, peak) * exposure) * whiteScale : 0;
        const double scale = y > 0 ? mapped / y : 0;
        r *= scale, g *= scale, b *= scale;
        // BT.2020 to BT.709 primaries; what lies outside BT.709 is clipped.
        const double out[3] = {1.6605 * r - 0.5876 * g - 0.0728 * b, -0.1246 * r + 1.1329 * g - 0.0083 * b,
                               -0.0182 * r - 0.1006 * g + 1.1187 * b};
        for (int c = 0; c < 3; ++c)
            picture.rgb[i * 3 + c] =
                srgb[static_cast<std::size_t>(std::lround(std::clamp(out[c], 0.0, 1.0) * 4096))];
    }
    return picture;
}

} // namespace relquill
