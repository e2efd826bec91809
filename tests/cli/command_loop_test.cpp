// The event loop relquill-cli waits for Qt work in: a quit that comes first is kept, never waited for.
#include "platform/command_loop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

namespace relquill {
namespace {

TEST(CommandLoop, AQuitBeforeTheRunEndsTheRunAtOnce) {
    CommandLoop loop;
    loop.quit(); // the work failed before the loop ran
    loop.run();  // hangs (until the test's time-out) when the quit was lost
    SUCCEED();
}

TEST(CommandLoop, EachQuitEndsOneRunAndTheLoopCanRunAgain) {
    CommandLoop loop;
    int ticks = 0;
    QTimer::singleShot(0, [&] {
        ++ticks;
        loop.quit();
    });
    loop.run();
    EXPECT_EQ(ticks, 1);

    // The quit of the first run is used up: this run waits for work queued after it starts.
    bool second = false;
    QTimer::singleShot(0, [&] {
        second = true;
        loop.quit();
    });
    loop.run();
    EXPECT_TRUE(second);
}

TEST(CommandLoop, AProgramsOwnApplicationIsKept) {
    QCoreApplication* before = QCoreApplication::instance();
    ASSERT_NE(before, nullptr); // the tests' shared main made one
    {
        CommandLoop loop;
        loop.quit();
        loop.run();
    }
    EXPECT_EQ(QCoreApplication::instance(), before);
}

} // namespace
} // namespace relquill
