/*
 * Rates how well two colours stand apart and picks text colours by that measure. Channels are
 * linearised and weighted into a luminance, two luminances give a ratio, and the colour pickers
 * compare such ratios, so a change to the luminance maths shifts their choices too.
 */
#include "core/contrast.h"

#include <algorithm>
#include <cmath>

namespace relquill {

namespace {

double linear(int channel) {
    const double c = std::clamp(channel, 0, 255) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

Rgb mix(Rgb from, Rgb to, double share) {
    const auto channel = [share](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * share)); };
    return {channel(from.red, to.red), channel(from.green, to.green), channel(from.blue, to.blue)};
}

} // namespace

double relativeLuminance(Rgb colour) {
    return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) + 0.0722 * linear(colour.blue);
}

double contrastRatio(Rgb a, Rgb b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb textColourOn(Rgb background) {
    const Rgb black{0, 0, 0};
    const Rgb white{255, 255, 255};
    return contrastRatio(black, background) >= contrastRatio(white, background) ? black : white;
}

// Step 0 tries `text` unchanged. Black's and white's ratios on one background multiply to 21, so
// the better is at least about 4.58 and the default minimum is met by step 20; only a higher
// minimum can reach the final return.
Rgb readableOn(Rgb text, Rgb background, double minimum) {
    const Rgb target = textColourOn(background);
    // Twenty steps of 5 % each; the last is the target itself, which always reads best.
    for (int step = 0; step <= 20; ++step) {
        const Rgb candidate = mix(text, target, step / 20.0);
        if (contrastRatio(candidate, background) >= minimum)
            return candidate;
    }
    return target;
}

} // namespace relquill
