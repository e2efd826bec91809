#include "core/contrast.h"

#include <gtest/gtest.h>

using namespace relquill;

TEST(Contrast, MeasuresAsTheGuidelinesDo) {
    EXPECT_NEAR(contrastRatio({0, 0, 0}, {255, 255, 255}), 21.0, 0.01);
    EXPECT_NEAR(contrastRatio({255, 255, 255}, {0, 0, 0}), 21.0, 0.01);
    EXPECT_NEAR(contrastRatio({0x77, 0x77, 0x77}, {255, 255, 255}), 4.48, 0.01);
    EXPECT_NEAR(contrastRatio({0xA6, 0xCA, 0xF0}, {0, 0, 0}), 12.33, 0.01);
    EXPECT_EQ(textColourOn({0xA6, 0xCA, 0xF0}), (Rgb{0, 0, 0}));
    EXPECT_EQ(textColourOn({0x35, 0x35, 0x35}), (Rgb{255, 255, 255}));
}

TEST(Contrast, AColourIsMovedOnlyAsFarAsItMustToRead) {
    struct Case {
        Rgb text;
        Rgb background;
    };
    const Case cases[] = {
        {{0x00, 0x80, 0x00}, {0x35, 0x35, 0x35}}, // the figures' green, red, blue and teal on a dark panel
        {{0xFF, 0x00, 0x00}, {0x35, 0x35, 0x35}}, {{0x00, 0x00, 0xFF}, {0x35, 0x35, 0x35}},
        {{0x00, 0x80, 0x80}, {0x35, 0x35, 0x35}}, {{0x00, 0x00, 0xFF}, {0x00, 0x00, 0x00}},
        {{0xFF, 0xFF, 0x00}, {0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        const Rgb readable = readableOn(c.text, c.background);
        EXPECT_GE(contrastRatio(readable, c.background), kReadableContrast);
        // It keeps some of its own colour rather than turning plain black or white.
        EXPECT_NE(readable, textColourOn(c.background))
            << "hue lost for " << c.text.red << "," << c.text.green;
    }
    // Mid grey on itself goes dark (black reads better there) until it reads.
    const Rgb grey = readableOn({0x80, 0x80, 0x80}, {0x80, 0x80, 0x80});
    EXPECT_GE(contrastRatio(grey, {0x80, 0x80, 0x80}), kReadableContrast);
    EXPECT_LT(grey.red, 0x80);
    // Text that already reads stays exactly as it is.
    EXPECT_EQ(readableOn({0x00, 0x00, 0xFF}, {0xFF, 0xFF, 0xFF}), (Rgb{0x00, 0x00, 0xFF}));
}
