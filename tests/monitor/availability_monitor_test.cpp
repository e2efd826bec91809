#include "core/named_values.h"
#include "monitor/availability_monitor.h"
#include "platform/icmp_pinger.h"
#include "support/fake_pinger.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace relquill;

namespace {

struct MonitorFixture : ::testing::Test {
    NamedValues values;
    test::FakePinger pinger;
    AvailabilityMonitor monitor{values, pinger, QStringLiteral("forum.host")};
    QSignalSpy forum{&monitor, &AvailabilityMonitor::forumHostAnswered};
    QSignalSpy chat{&monitor, &AvailabilityMonitor::chatHostAnswered};

    MonitorFixture() { values.set("chat_host_name", Value("chat.host")); }
};

} // namespace

TEST_F(MonitorFixture, NothingIsCheckedBeforeTheStartDelay) {
    monitor.start();
    EXPECT_TRUE(monitor.isStartDelayRunning());
    EXPECT_TRUE(pinger.checked.isEmpty());
    EXPECT_FALSE(monitor.isForumRetryRunning());
    EXPECT_FALSE(monitor.isChatRetryRunning());
}

TEST_F(MonitorFixture, BothHostsAnsweringAreCheckedOnceForumFirst) {
    pinger.setReachable("forum.host", "10.0.0.1");
    pinger.setReachable("chat.host", "10.0.0.2");
    monitor.start();
    monitor.startDelayTick();
    EXPECT_FALSE(monitor.isStartDelayRunning());
    EXPECT_EQ(pinger.checked, QStringList({"forum.host", "chat.host"}));
    EXPECT_EQ(pinger.timeouts, QList<int>({1000, 1000}));
    ASSERT_EQ(forum.size(), 1);
    EXPECT_EQ(forum.at(0).at(0).toString(), "10.0.0.1");
    ASSERT_EQ(chat.size(), 1);
    EXPECT_EQ(chat.at(0).at(0).toString(), "10.0.0.2");
    EXPECT_FALSE(monitor.isForumRetryRunning());
    EXPECT_FALSE(monitor.isChatRetryRunning());

    // Answered hosts are never asked again, whatever ticks.
    monitor.startDelayTick();
    monitor.forumRetryTick();
    monitor.chatRetryTick();
    EXPECT_EQ(pinger.checked.size(), 2);
    EXPECT_EQ(forum.size(), 1);
}

TEST_F(MonitorFixture, AFailingHostIsRetriedOnItsOwnTimerUntilItAnswers) {
    pinger.setFailing("forum.host");
    pinger.setReachable("chat.host", "10.0.0.2");
    monitor.startDelayTick();
    EXPECT_EQ(forum.size(), 0);
    EXPECT_EQ(chat.size(), 1);
    ASSERT_TRUE(monitor.isForumRetryRunning());
    EXPECT_FALSE(monitor.isChatRetryRunning());

    monitor.forumRetryTick();
    monitor.forumRetryTick();
    EXPECT_EQ(pinger.checked, QStringList({"forum.host", "chat.host", "forum.host", "forum.host"}));
    EXPECT_TRUE(monitor.isForumRetryRunning());
    EXPECT_EQ(forum.size(), 0);

    pinger.setReachable("forum.host", "10.0.0.1");
    monitor.forumRetryTick();
    EXPECT_EQ(forum.size(), 1);
    EXPECT_FALSE(monitor.isForumRetryRunning());
    EXPECT_EQ(chat.size(), 1);
}

TEST_F(MonitorFixture, AFailedRetryKeepsTheRetryRhythm) {
    pinger.setFailing("forum.host");
    pinger.setFailing("chat.host", PingResult::Failure::LookupFailed);
    monitor.startDelayTick();
    ASSERT_TRUE(monitor.isForumRetryRunning());
    ASSERT_TRUE(monitor.isChatRetryRunning());
    QTest::qWait(50);
    monitor.forumRetryTick(); // as if called between two of its own ticks
    EXPECT_TRUE(monitor.isForumRetryRunning());
    EXPECT_LT(monitor.forumRetryRemainingMs(), AvailabilityMonitor::kRetryMs - 30);
}

TEST_F(MonitorFixture, AnUnsetChatHostFailsAndIsRetriedWithoutFuss) {
    values.set("chat_host_name", Value());
    pinger.setReachable("forum.host", "10.0.0.1");
    pinger.setFailing("", PingResult::Failure::LookupFailed);
    monitor.startDelayTick();
    EXPECT_EQ(pinger.checked, QStringList({"forum.host", ""}));
    EXPECT_TRUE(monitor.isChatRetryRunning());
    EXPECT_EQ(chat.size(), 0);

    values.set("chat_host_name", Value("chat.host"));
    pinger.setReachable("chat.host", "10.0.0.2");
    monitor.chatRetryTick();
    EXPECT_EQ(chat.size(), 1);
    EXPECT_FALSE(monitor.isChatRetryRunning());
}

TEST(AvailabilityMonitorWithRealEcho, LoopbackForumAnswersAndAnUnsetChatHostIsRetried) {
    NamedValues values;
    IcmpPinger pinger;
    AvailabilityMonitor monitor{values, pinger, QStringLiteral("127.0.0.1")};
    QSignalSpy forum{&monitor, &AvailabilityMonitor::forumHostAnswered};
    QSignalSpy chat{&monitor, &AvailabilityMonitor::chatHostAnswered};
    monitor.startDelayTick();
    EXPECT_EQ(chat.size(), 0);
    EXPECT_TRUE(monitor.isChatRetryRunning());
    if (!IcmpPinger::isAvailable()) { // every check fails and is retried, nothing else happens
        EXPECT_EQ(forum.size(), 0);
        EXPECT_TRUE(monitor.isForumRetryRunning());
        GTEST_SKIP() << "this machine permits neither an ICMP ping socket nor a raw socket";
    }
    ASSERT_EQ(forum.size(), 1);
    EXPECT_EQ(forum.at(0).at(0).toString(), "127.0.0.1");
    EXPECT_FALSE(monitor.isForumRetryRunning());
}

// The timers themselves reach their ticks: the start delay, then each host's retry until it answers.
TEST_F(MonitorFixture, RealTimersRunTheStartCheckAndTheRetries) {
    pinger.setFailing("forum.host");
    pinger.setFailing("chat.host");
    monitor.setIntervals(1, 1);
    monitor.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pinger.checked.count("forum.host") >= 2; }))
        << "the start check and at least one retry";
    ASSERT_TRUE(QTest::qWaitFor([&] { return pinger.checked.count("chat.host") >= 2; }));
    EXPECT_FALSE(monitor.isStartDelayRunning());
    EXPECT_TRUE(monitor.isForumRetryRunning());
    EXPECT_TRUE(monitor.isChatRetryRunning());

    pinger.setReachable("forum.host", "10.0.0.1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return forum.size() == 1; }));
    EXPECT_FALSE(monitor.isForumRetryRunning());
    pinger.setReachable("chat.host", "10.0.0.2");
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat.size() == 1; }));
    EXPECT_FALSE(monitor.isChatRetryRunning());
    EXPECT_EQ(forum.at(0).at(0).toString(), "10.0.0.1");
    EXPECT_EQ(chat.at(0).at(0).toString(), "10.0.0.2");
}
