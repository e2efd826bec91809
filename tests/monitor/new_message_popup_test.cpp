/*
 * Steps the new-message popup by hand and checks its window, text, sound and mouse handling. A
 * test puts a figure under "msg", raises the popup and steps until neither animation runs, keeping
 * the mask left by each step. Those masks are compared with foldAwayFrames(), read backwards for
 * the reveal and forwards for the fold. The last test leaves the stepping to the popup's own
 * timer.
 */
#include "core/named_values.h"
#include "monitor/new_message_popup.h"
#include "monitor/popup_layout.h"
#include "support/fake_platform.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace relquill;

namespace {

// ClipRect holds edges while QRegion wants a width and a height, so {0, 2, 200, 48} becomes 200 by
// 46 pixels at (0, 2).
QRegion frameRegion(const ClipRect& r) {
    return QRegion(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

struct PopupFixture : ::testing::Test {
    NamedValues values;
    test::FakeSoundPlayer sound;
    NewMessagePopup popup{values, sound};

    // In Qt an empty mask means no mask at all, with the whole window showing. A hidden popup
    // therefore needs a mask that is not empty and yet misses the window's rectangle; the overlap
    // test alone would take an unmasked popup for a hidden one.
    bool showsNothing() const {
        return !popup.mask().isEmpty() && popup.mask().intersected(popup.rect()).isEmpty();
    }

    // Steps the running animation to its end; the masks it applied, in order.
    std::vector<QRegion> runAnimation() {
        std::vector<QRegion> masks;
        // A full run takes 25 steps; the limit of 100 turns an animation that never ends into a
        // wrong count instead of a hang.
        for (int guard = 0; guard < 100 && (popup.isRevealing() || popup.isFolding()); ++guard) {
            popup.animationStep();
            masks.push_back(popup.mask());
        }
        return masks;
    }

    void reveal(const char* msg) {
        values.set("msg", Value(msg));
        popup.raisePopup();
        runAnimation();
    }
};

} // namespace

TEST_F(PopupFixture, ABorderlessTopmostWindowAboveTheScreensLowerRightCorner) {
    EXPECT_FALSE(popup.isVisible());
    EXPECT_TRUE(popup.isWindow());
    EXPECT_TRUE(popup.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(popup.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(popup.size(), QSize(200, 50));
    EXPECT_NEAR(popup.windowOpacity(), 200.0 / 255.0, 0.01);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The 200 by 50 window ends 5 pixels short of the screen's right edge (205 - 200) and 50 above
    // its bottom (100 - 50).
    EXPECT_EQ(popup.pos(), QPoint(screen.width() - 205, screen.height() - 100));
}

TEST_F(PopupFixture, RevealStartsFromNothingAndGrowsOutOfTheCentreThenPlaysTheSound) {
    values.set("msg", Value("2/5"));
    popup.raisePopup();
    EXPECT_EQ(popup.text(), "Tarnhall\r\n У Вас новое сообщение!\r\n Всего новых: 2/5");
    EXPECT_TRUE(popup.isVisible());
    EXPECT_TRUE(popup.isRevealing());
    EXPECT_TRUE(showsNothing());
    EXPECT_TRUE(sound.played.isEmpty());

    const auto frames = foldAwayFrames();
    const std::vector<QRegion> masks = runAnimation();
    ASSERT_EQ(masks.size(), 25u);
    // Step 0 shows frame 23, the small centre piece, and step 23 shows frame 0; one more step
    // takes the mask off, which makes 25.
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(masks[static_cast<std::size_t>(i)], frameRegion(frames[static_cast<std::size_t>(23 - i)]))
            << i;
    EXPECT_TRUE(masks.back().isEmpty()); // the whole window
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(sound.played, QStringList{"sounds/incoming.wav"});
    EXPECT_EQ(popup.shownLines(), QStringList({"Tarnhall", " У Вас новое сообщение!", " Всего новых: 2/5"}));
}

TEST_F(PopupFixture, ASecondRaiseDuringTheRevealOnlyRenewsTheText) {
    values.set("msg", Value("1/1"));
    popup.raisePopup();
    for (int i = 0; i < 5; ++i)
        popup.animationStep();
    values.set("msg", Value("2/2"));
    popup.raisePopup();
    EXPECT_TRUE(popup.text().endsWith("2/2"));
    // Five of the 25 steps are spent, so 20 remain; a reveal begun afresh would take 25 again.
    EXPECT_EQ(runAnimation().size(), 20u); // carried on where it was
    EXPECT_EQ(sound.played.size(), 1);
}

TEST_F(PopupFixture, ARaiseWhileShownRevealsAgainWithTheNewText) {
    reveal("1/1");
    values.set("msg", Value("3/3"));
    popup.raisePopup();
    EXPECT_TRUE(showsNothing());
    EXPECT_TRUE(popup.text().endsWith("3/3"));
    EXPECT_EQ(runAnimation().size(), 25u);
    EXPECT_EQ(sound.played.size(), 2);
}

TEST_F(PopupFixture, LeftReleaseAsksForTheInboxAndFoldsAway) {
    reveal("1/3");
    QSignalSpy inbox(&popup, &NewMessagePopup::openInbox);
    QTest::mouseRelease(&popup, Qt::LeftButton, {}, QPoint(100, 25));
    EXPECT_EQ(inbox.size(), 1);
    ASSERT_TRUE(popup.isFolding());

    QTest::mouseRelease(&popup, Qt::RightButton, {}, QPoint(100, 25)); // the same animation: ignored
    const auto frames = foldAwayFrames();
    const std::vector<QRegion> masks = runAnimation();
    ASSERT_EQ(masks.size(), 25u);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(masks[static_cast<std::size_t>(i)], frameRegion(frames[static_cast<std::size_t>(i)])) << i;
    EXPECT_FALSE(popup.isVisible());
    EXPECT_TRUE(popup.mask().isEmpty()); // ready for the next reveal
    EXPECT_EQ(inbox.size(), 1);
}

TEST_F(PopupFixture, RightReleaseOnlyFoldsAwayAndMiddleDoesNothing) {
    reveal("1/3");
    QSignalSpy inbox(&popup, &NewMessagePopup::openInbox);
    QTest::mouseRelease(&popup, Qt::MiddleButton, {}, QPoint(100, 25));
    EXPECT_FALSE(popup.isFolding());
    QTest::mouseRelease(&popup, Qt::RightButton, {}, QPoint(100, 25));
    EXPECT_TRUE(popup.isFolding());
    runAnimation();
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(inbox.size(), 0);
}

TEST_F(PopupFixture, AFoldDuringTheRevealStillPlaysTheSoundOnce) {
    values.set("msg", Value("1/1"));
    popup.raisePopup();
    popup.animationStep();
    popup.foldAway();
    EXPECT_TRUE(popup.isFolding());
    runAnimation();
    EXPECT_FALSE(popup.isVisible());
    // The reveal was cut off before its last step, where the sound otherwise plays, yet the sound
    // is neither lost nor doubled.
    EXPECT_EQ(sound.played.size(), 1);
}

TEST_F(PopupFixture, HugeFiguresAreCutWithAnEllipsis) {
    // The temporary string lives to the end of this statement, so the pointer stays good for the
    // entire reveal.
    reveal(std::string(10000, '7').c_str());
    const QStringList lines = popup.shownLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), "Tarnhall");
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();
    EXPECT_LE(lines.size(), 4);
}

TEST_F(PopupFixture, TheRealTimerRunsTheRevealToItsEnd) {
    values.set("msg", Value("1/2"));
    popup.raisePopup();
    // qWaitFor runs the event loop, which the timer needs in order to fire, and returns as soon as
    // the reveal is over.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup.isRevealing(); }, 5000));
    EXPECT_TRUE(popup.mask().isEmpty());
    EXPECT_EQ(sound.played.size(), 1);
}
