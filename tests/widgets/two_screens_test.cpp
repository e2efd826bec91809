// Windows on a desktop of two screens of different sizes: a window goes to the screen of its remembered
// place or of the window it opens beside, and is fitted into that screen, not the one it was on.
// This executable starts its own application on an offscreen desktop of two screens (two_screens.json).
#include "widgets/window_placement.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace relquill {
namespace {

QRect areaOf(int screen) {
    return QGuiApplication::screens().at(screen)->availableGeometry();
}

TEST(TwoScreens, TheDesktopHasTwoScreensOfDifferentSizes) {
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    EXPECT_EQ(areaOf(0), QRect(0, 0, 1280, 800));
    EXPECT_EQ(areaOf(1), QRect(1280, 0, 1920, 1080));
}

TEST(TwoScreens, AWindowIsFittedIntoTheScreenItGoesTo) {
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    const QRect right = areaOf(1);

    // Remembered on the big screen, larger than the small one it starts on: kept as it was.
    QWidget remembered;
    remembered.setGeometry(100, 100, 300, 200);
    rememberedPlace(remembered, QRect(1400, 100, 1500, 900));
    remembered.show();
    EXPECT_EQ(remembered.frameGeometry(), QRect(1400, 100, 1500, 900));

    // Remembered half off the big screen's right edge: fitted into the big screen, not thrown back.
    QWidget halfOff;
    halfOff.setGeometry(100, 100, 300, 200);
    rememberedPlace(halfOff, QRect(2900, 200, 600, 400));
    halfOff.show();
    EXPECT_EQ(halfOff.frameGeometry(), QRect(right.right() + 1 - 600, 200, 600, 400));

    // Beside an anchor on the big screen: at its right there, where the small screen has no room.
    QWidget anchor;
    anchor.setGeometry(1300, 50, 600, 900);
    anchor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&anchor));
    QWidget beside;
    beside.setGeometry(100, 100, 800, 600);
    keepOnScreen(beside, [&] { return &anchor; });
    beside.show();
    EXPECT_TRUE(right.contains(beside.frameGeometry())) << "on the anchor's screen";
    EXPECT_EQ(beside.frameGeometry().left(), anchor.frameGeometry().right() + 1);
    EXPECT_EQ(beside.size(), QSize(800, 600)) << "not shrunk to the small screen";
}

} // namespace
} // namespace relquill

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" RELQUILL_TWO_SCREENS);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
