/*
 * Ticks the availability monitor by hand against fake and real pingers and checks which hosts it
 * asks, in what order, and which answer signals and retry timers follow. A tick returns at once
 * while the ping runs on the monitor's own thread, so the tests wait, mostly until checking() is
 * false, before they look at results. Later tests hold a ping or a look-up open to show that the
 * window thread keeps running and that the monitor can end meanwhile. The last one leaves the
 * ticking to the real timers.
 */
#include "core/named_values.h"
#include "monitor/availability_monitor.h"
#include "platform/icmp_pinger.h"
#include "support/blocked_resolver.h"
#include "support/fake_pinger.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace relquill;

namespace {

// Declaration order matters: values and pinger come before the monitor built on them and are
// destroyed after it, and the spies come last because they need a live monitor to connect to.
struct MonitorFixture : ::testing::Test {
    NamedValues values;
    test::FakePinger pinger;
    AvailabilityMonitor monitor{values, pinger, QStringLiteral("forum.host")};
    QSignalSpy forum{&monitor, &AvailabilityMonitor::forumHostAnswered};
    QSignalSpy chat{&monitor, &AvailabilityMonitor::chatHostAnswered};

    // The body runs after the monitor is built, so the chat host is set late. This works because
    // the monitor reads the name when it checks, not when it is constructed.
    MonitorFixture() { values.set("chat_host_name", Value("chat.host")); }
    // The checks run on the monitor's thread; this waits until their answers have been handled.
    void settle() {
        // A failed ASSERT leaves only settle() itself, so the calling test still goes on to its
        // own expectations.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor.checking(); }, 5000));
    }
};

} // namespace

TEST_F(MonitorFixture, NothingIsCheckedBeforeTheStartDelay) {
    monitor.start();
    // No event loop runs between start() and these expectations, so the delay cannot elapse in the
    // meantime.
    EXPECT_TRUE(monitor.isStartDelayRunning());
    EXPECT_TRUE(pinger.checked.isEmpty());
    EXPECT_FALSE(monitor.isForumRetryRunning());
    EXPECT_FALSE(monitor.isChatRetryRunning());
}

TEST_F(MonitorFixture, BothHostsAnsweringAreCheckedOnceForumFirst) {
    pinger.setReachable("forum.host", "10.0.0.1");
    pinger.setReachable("chat.host", "10.0.0.2");
    monitor.start();
    // Called by hand in place of the timer, so the test need not sit through the delay; the tick
    // also ends the delay that start() began.
    monitor.startDelayTick();
    settle();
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
    // If the tick did start a check, settling would let it finish and be counted, and the total of
    // 2 below would not hold.
    settle();
    monitor.forumRetryTick();
    settle();
    monitor.chatRetryTick();
    settle();
    EXPECT_EQ(pinger.checked.size(), 2);
    EXPECT_EQ(forum.size(), 1);
}

TEST_F(MonitorFixture, AFailingHostIsRetriedOnItsOwnTimerUntilItAnswers) {
    pinger.setFailing("forum.host");
    pinger.setReachable("chat.host", "10.0.0.2");
    monitor.startDelayTick();
    settle();
    EXPECT_EQ(forum.size(), 0);
    EXPECT_EQ(chat.size(), 1);
    ASSERT_TRUE(monitor.isForumRetryRunning());
    EXPECT_FALSE(monitor.isChatRetryRunning());

    monitor.forumRetryTick();
    settle();
    monitor.forumRetryTick();
    settle();
    // The start tick asks both hosts and the two forum ticks add one forum check each: 2 + 2 = 4,
    // with the chat host asked once.
    EXPECT_EQ(pinger.checked, QStringList({"forum.host", "chat.host", "forum.host", "forum.host"}));
    EXPECT_TRUE(monitor.isForumRetryRunning());
    EXPECT_EQ(forum.size(), 0);

    // The fake is changed after settle(), when no check is under way, so the next tick is sure to
    // meet the new answer.
    pinger.setReachable("forum.host", "10.0.0.1");
    monitor.forumRetryTick();
    settle();
    EXPECT_EQ(forum.size(), 1);
    EXPECT_FALSE(monitor.isForumRetryRunning());
    EXPECT_EQ(chat.size(), 1);
}

TEST_F(MonitorFixture, AFailedRetryKeepsTheRetryRhythm) {
    pinger.setFailing("forum.host");
    pinger.setFailing("chat.host", PingResult::Failure::LookupFailed);
    monitor.startDelayTick();
    settle();
    ASSERT_TRUE(monitor.isForumRetryRunning());
    ASSERT_TRUE(monitor.isChatRetryRunning());
    QTest::qWait(50);
    monitor.forumRetryTick(); // as if called between two of its own ticks
    settle();
    EXPECT_TRUE(monitor.isForumRetryRunning());
    // The timer has run for about 50 ms by now. Had the failed retry restarted it, nearly the full
    // kRetryMs would remain; a bound of 30 leaves some 20 ms for timer inaccuracy.
    EXPECT_LT(monitor.forumRetryRemainingMs(), AvailabilityMonitor::kRetryMs - 30);
}

TEST_F(MonitorFixture, AnUnsetChatHostFailsAndIsRetriedWithoutFuss) {
    values.set("chat_host_name", Value());
    pinger.setReachable("forum.host", "10.0.0.1");
    // An unset value reaches the pinger as an empty host name; the monitor does not skip the
    // check.
    pinger.setFailing("", PingResult::Failure::LookupFailed);
    monitor.startDelayTick();
    settle();
    EXPECT_EQ(pinger.checked, QStringList({"forum.host", ""}));
    EXPECT_TRUE(monitor.isChatRetryRunning());
    EXPECT_EQ(chat.size(), 0);

    // The name is read afresh for the next check, so a retry picks up a host that was set in the
    // meantime.
    values.set("chat_host_name", Value("chat.host"));
    pinger.setReachable("chat.host", "10.0.0.2");
    monitor.chatRetryTick();
    settle();
    EXPECT_EQ(chat.size(), 1);
    EXPECT_FALSE(monitor.isChatRetryRunning());
}

TEST(AvailabilityMonitorWithRealEcho, LoopbackForumAnswersAndAnUnsetChatHostIsRetried) {
    // Nothing is set here, so the chat check fails whether or not the machine permits a ping. That
    // is why the chat expectations can come before the question of availability.
    NamedValues values;
    IcmpPinger pinger;
    AvailabilityMonitor monitor{values, pinger, QStringLiteral("127.0.0.1")};
    QSignalSpy forum{&monitor, &AvailabilityMonitor::forumHostAnswered};
    QSignalSpy chat{&monitor, &AvailabilityMonitor::chatHostAnswered};
    monitor.startDelayTick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor.checking(); }, 5000));
    EXPECT_EQ(chat.size(), 0);
    EXPECT_TRUE(monitor.isChatRetryRunning());
    if (!IcmpPinger::isAvailable()) { // every check fails and is retried, nothing else happens
        EXPECT_EQ(forum.size(), 0);
        EXPECT_TRUE(monitor.isForumRetryRunning());
        // The skip returns from the test, so the expectations below run only where an echo can be
        // sent.
        GTEST_SKIP() << "this machine permits neither an ICMP ping socket nor a raw socket";
    }
    ASSERT_EQ(forum.size(), 1);
    EXPECT_EQ(forum.at(0).at(0).toString(), "127.0.0.1");
    EXPECT_FALSE(monitor.isForumRetryRunning());
}

namespace {

// A check that waits until the test lets it go, as an echo does while no reply comes.
class HeldPinger : public Pinger {
public:
    PingResult ping(const QString& host, int timeoutMs) override {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        // The gate stays open once released, so a ping that begins later passes straight through.
        // While it waits the mutex is free, which lets waiting() and release() in.
        m_released.wait(lock, [&] { return m_open; });
        --m_waiting;
        // Recorded after the wait, so the lists show the order in which checks were let through
        // and stay empty while the first is held.
        order << host;
        timeouts << timeoutMs;
        return {PingResult::Failure::None, QStringLiteral("10.0.0.1")};
    }
    int waiting() {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }
    void release() {
        {
            // Set under the mutex: otherwise a ping could test the flag, miss the notification and
            // then sleep for good.
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_released.notify_all();
    }
    QStringList order; // written on the monitor's thread, read once the checks are over
    QList<int> timeouts;

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    // Pings held at the gate right now; a test that reads 1 knows that the check has reached the
    // monitor's thread.
    int m_waiting = 0;
    bool m_open = false;
};

} // namespace

TEST(AvailabilityMonitorThread, TheWindowThreadKeepsTurningWhileAnEchoWaits) {
    NamedValues values;
    values.set("chat_host_name", Value("chat.host"));
    HeldPinger pinger;
    {
        AvailabilityMonitor monitor{values, pinger, QStringLiteral("forum.host")};
        QSignalSpy forum{&monitor, &AvailabilityMonitor::forumHostAnswered};
        QStringList answers;
        // Both signals write to one list, which shows their order across the hosts as two separate
        // spies would not. With no receiver object the lambdas run in the emitting thread, so the
        // unguarded list relies on the monitor emitting in this one.
        QObject::connect(&monitor, &AvailabilityMonitor::forumHostAnswered, [&] { answers << "forum"; });
        QObject::connect(&monitor, &AvailabilityMonitor::chatHostAnswered, [&] { answers << "chat"; });

        int ticks = 0;
        QTimer ticker;
        // An interval of 0 fires whenever the event loop comes round, so ticks measures whether
        // the window thread is still turning.
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start();

        monitor.startDelayTick(); // returns at once: the forum check waits on the monitor's thread
        EXPECT_TRUE(monitor.checking());
        ASSERT_TRUE(QTest::qWaitFor([&] { return pinger.waiting() == 1; }, 5000));
        // Counted from the moment the ping is held: the further ticks, more than 20, can only come
        // from a loop that runs while the check blocks.
        const int ticksBefore = ticks;
        ASSERT_TRUE(QTest::qWaitFor([&] { return ticks > ticksBefore + 20; }, 5000));
        EXPECT_EQ(forum.size(), 0); // still waiting, and only the forum is being asked
        EXPECT_EQ(pinger.waiting(), 1);

        pinger.release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor.checking(); }, 5000));
        EXPECT_EQ(pinger.order, QStringList({"forum.host", "chat.host"}));
        EXPECT_EQ(pinger.timeouts, QList<int>({1000, 1000}));
        EXPECT_EQ(answers, QStringList({"forum", "chat"}));
    }
}

TEST(AvailabilityMonitorThread, EndingWhileACheckWaitsDropsItsAnswer) {
    NamedValues values;
    HeldPinger pinger;
    auto monitor = std::make_unique<AvailabilityMonitor>(values, pinger, QStringLiteral("forum.host"));
    int answered = 0;
    QObject::connect(monitor.get(), &AvailabilityMonitor::forumHostAnswered, [&] { ++answered; });
    // A retry tick starts a forum check by itself, with neither start() nor the chat host
    // involved.
    monitor->forumRetryTick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pinger.waiting() == 1; }, 5000));
    // A real check ends with its timeout; here another thread lets it go while the monitor ends, and
    // no event is handled in between.
    std::thread releaser([&] { pinger.release(); });
    // This thread is busy ending the monitor while the ping may still be held, which is why the
    // release comes from another one.
    monitor.reset();
    releaser.join();
    // Runs the event loop so that an answer still queued would be delivered and counted; without
    // this a count of 0 would prove little.
    QTest::qWait(10);
    EXPECT_EQ(answered, 0);
}

// The program's end waits for no look-up: a resolver that never answers is left behind, and the
// stopped pinger fails every later check at once.
TEST(AvailabilityMonitorThread, TheEndWaitsForNoLookUpThatHangs) {
    NamedValues values;
    test::BlockedResolver resolver;
    IcmpPinger pinger(resolver.resolver());
    auto monitor = std::make_unique<AvailabilityMonitor>(values, pinger, QStringLiteral("forum.host"));
    monitor->forumRetryTick();
    // A count of 1 means the look-up has begun and hangs, so the reset below meets the hard case.
    ASSERT_TRUE(QTest::qWaitFor([&] { return resolver.entered() == 1; }, 5000));
    monitor.reset();
    EXPECT_EQ(resolver.returned(), 0) << "the end waited for the look-up";
    // Asked directly once the monitor is gone: the stopped pinger reports NoReply even for
    // loopback, and the unchanged count of 1 below shows that the resolver was not called again.
    EXPECT_EQ(pinger.ping(QStringLiteral("127.0.0.1"), 1000).failure, PingResult::Failure::NoReply);
    EXPECT_EQ(resolver.entered(), 1);
}

// The timers themselves reach their ticks: the start delay, then each host's retry until it answers.
TEST_F(MonitorFixture, RealTimersRunTheStartCheckAndTheRetries) {
    pinger.setFailing("forum.host");
    pinger.setFailing("chat.host");
    // Set before start(), so that the first delay is already the short one.
    monitor.setIntervals(1, 1);
    monitor.start();
    // The first forum check comes from the start delay, so a count of 2 needs the retry timer to
    // have fired.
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
