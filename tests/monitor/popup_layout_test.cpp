/*
 * Checks the popup's plain calculations without a window: the clip frames of its animation, its
 * place on the screen, its text and the inbox address.
 */
#include "monitor/popup_layout.h"

#include <gtest/gtest.h>

using namespace relquill;

TEST(PopupLayout, FramesCloseInOnTheMiddleRowThenNarrowToTheCentre) {
    const auto frames = foldAwayFrames();
    // Each of the first 12 frames takes 2 pixels off the top and the bottom, until 50 - 2 * 24 = 2
    // rows are left; each of the other 12 takes 8 off both sides, ending 200 - 2 * 96 = 8 wide.
    EXPECT_EQ(frames[0], (ClipRect{0, 2, 200, 48}));
    EXPECT_EQ(frames[1], (ClipRect{0, 4, 200, 46}));
    EXPECT_EQ(frames[11], (ClipRect{0, 24, 200, 26}));
    EXPECT_EQ(frames[12], (ClipRect{8, 24, 192, 26}));
    EXPECT_EQ(frames[23], (ClipRect{96, 24, 104, 26}));
    for (std::size_t i = 1; i < frames.size(); ++i) { // each frame lies inside the one before
        EXPECT_GE(frames[i].left, frames[i - 1].left) << i;
        EXPECT_GE(frames[i].top, frames[i - 1].top) << i;
        EXPECT_LE(frames[i].right, frames[i - 1].right) << i;
        EXPECT_LE(frames[i].bottom, frames[i - 1].bottom) << i;
        EXPECT_NE(frames[i], frames[i - 1]) << i;
    }
}

TEST(PopupLayout, PlacedAboveTheLowerRightCornerOfTheWholeScreen) {
    const PopupPlace place = popupPlace(1024, 768);
    // 1024 - 205 = 819 and 768 - 100 = 668.
    EXPECT_EQ(place.left, 819);
    EXPECT_EQ(place.top, 668);
}

TEST(PopupLayout, TextFromTheMaskWithTheFiguresAsTheyAre) {
    EXPECT_EQ(popupText("1/3"), "Tarnhall\r\n У Вас новое сообщение!\r\n Всего новых: 1/3");
    // Percent signs in the figures must come through untouched, not be taken for places to fill
    // in.
    EXPECT_EQ(popupText("%1%%2"), "Tarnhall\r\n У Вас новое сообщение!\r\n Всего новых: %1%%2");
    EXPECT_EQ(popupText(""), "Tarnhall\r\n У Вас новое сообщение!\r\n Всего новых: ");
}

TEST(PopupLayout, TheInboxIsOnTheForumHost) {
    EXPECT_EQ(inboxAddress("tarnhall.example"), "http://tarnhall.example/ucp.php?i=pm&folder=inbox");
}
