// Windows on any screen: fitted into the screen's available area, shrunk only as far as they must and
// never below their minimum; a secondary window opens beside the window it belongs to.
#include "widgets/window_placement.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace relquill {
namespace {

TEST(WindowPlacement, FittedIntoTheArea) {
    const QRect area(0, 0, 640, 400);
    const struct {
        const char* name;
        QRect frame;
        QSize minimum;
        QRect fitted;
    } cases[] = {
        {"inside stays", {35, 105, 400, 200}, {}, {35, 105, 400, 200}},
        {"bottom off: moved up", {35, 105, 523, 386}, {}, {35, 14, 523, 386}},
        {"too wide and high: shrunk", {35, 105, 722, 467}, {}, {0, 0, 640, 400}},
        {"left and above: moved in", {-50, -20, 100, 100}, {}, {0, 0, 100, 100}},
        {"never below the minimum", {35, 105, 722, 467}, {700, 300}, {0, 0, 700, 400}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fittedInto(c.frame, area, c.minimum), c.fitted) << c.name;
    EXPECT_EQ(fittedInto({10, 10, 100, 100}, QRect(1280, 0, 640, 400)), QRect(1280, 10, 100, 100))
        << "a second screen's area";
}

TEST(WindowPlacement, BesideTheAnchorWhereThereIsRoom) {
    const QRect area(0, 0, 1280, 800);
    const struct {
        const char* name;
        QSize size;
        QRect anchor;
        QRect placed;
    } cases[] = {
        {"right", {400, 300}, {35, 105, 722, 467}, {757, 105, 400, 300}},
        {"left", {400, 300}, {700, 105, 500, 300}, {300, 105, 400, 300}},
        {"below", {400, 300}, {100, 0, 1100, 400}, {100, 400, 400, 300}},
        {"above", {400, 300}, {100, 450, 1100, 300}, {100, 150, 400, 300}},
        {"nowhere: right, fitted", {400, 300}, {100, 200, 1100, 450}, {880, 200, 400, 300}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(besideOf(c.size, c.anchor, area), c.placed) << c.name;
}

TEST(WindowPlacement, AWindowShowsWithinItsScreenAndBesideItsAnchor) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget anchor;
    anchor.setGeometry(area.left() + 10, area.top() + 10, area.width() / 3, area.height() / 2);
    anchor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&anchor));

    QWidget window;
    window.setMinimumSize(100, 100);
    window.setGeometry(area.left() + 35, area.top() + 105, area.width() / 3, area.height() + 500);
    keepOnScreen(window, [&] { return &anchor; });
    EXPECT_FALSE(placeToRemember(window).isValid()) << "never shown";
    window.show();
    EXPECT_TRUE(area.contains(window.frameGeometry())) << "shrunk to the screen";
    EXPECT_FALSE(window.frameGeometry().intersects(anchor.frameGeometry())) << "beside, not over";
    EXPECT_EQ(placeToRemember(window), window.frameGeometry());

    // A remembered place wins over the anchor; one off screen comes back onto it.
    QWidget remembered;
    keepOnScreen(remembered, [&] { return &anchor; });
    rememberedPlace(remembered, QRect(area.right() - 50, area.top() + 20, 300, 200));
    remembered.show();
    EXPECT_TRUE(area.contains(remembered.frameGeometry()));
    EXPECT_EQ(remembered.frameGeometry().size(), QSize(300, 200));
    EXPECT_EQ(remembered.frameGeometry().right(), area.right());
}

// A window to read opens at least half the screen's height, in its own shape; from then on, and
// from a remembered place, it keeps the size it has.
TEST(WindowPlacement, AWindowToReadOpensAtAReadableSizeThenKeepsItsOwn) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.resize(200, 150);
    openAtLeast(window, 0.5);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect opened = window.frameGeometry();
    EXPECT_GE(opened.height(), area.height() / 2);
    EXPECT_NEAR(double(opened.width()) / opened.height(), 200.0 / 150.0, 0.05) << "its own shape";
    EXPECT_TRUE(area.contains(opened));

    window.hide();
    window.resize(220, 160); // the member's size
    window.show();
    EXPECT_EQ(window.size(), QSize(220, 160));

    QWidget remembered;
    openAtLeast(remembered, 0.5);
    rememberedPlace(remembered, QRect(area.left() + 20, area.top() + 20, 240, 180));
    remembered.show();
    EXPECT_EQ(remembered.frameGeometry().size(), QSize(240, 180));

    // A window that is large enough already stays as it is.
    QWidget large;
    large.resize(area.width() / 2, area.height() * 3 / 4);
    const QSize before = large.size();
    openAtLeast(large, 0.5);
    large.show();
    EXPECT_EQ(large.size(), before);
}

} // namespace
} // namespace relquill
