#pragma once

namespace relquill {

// Colour contrast as the accessibility guidelines measure it (sRGB relative luminance).
struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Rgb&) const = default;
};

inline constexpr double kReadableContrast = 4.5; // normal text, level AA

double relativeLuminance(Rgb colour);
// From 1 (the same) to 21 (black on white); the order of the two does not matter.
double contrastRatio(Rgb a, Rgb b);
// Whichever of black and white reads better on `background`.
Rgb textColourOn(Rgb background);
// `text` itself when it reads on `background`; otherwise `text` mixed toward white (on a dark
// background) or black (on a light one) just far enough to read, so it keeps its hue.
Rgb readableOn(Rgb text, Rgb background, double minimum = kReadableContrast);

} // namespace relquill
