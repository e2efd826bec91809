// Work off the window thread: what comes back, on which thread, and what a stop or a context that goes
// does to it.
#include "platform/job.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace relquill {
namespace {

using namespace std::chrono_literals;

// Until the work is released, or its job cancelled.
void holdUntil(const std::atomic<bool>& released, const JobControl& control) {
    while (!released && !control.cancelled())
        std::this_thread::sleep_for(1ms);
}

TEST(Job, TheWorkRunsOffTheWindowThreadAndItsProgressAndResultComeBackOnItInOrder) {
    QObject context;
    QThread* workThread = nullptr;
    std::vector<std::uint64_t> progress;
    std::vector<QThread*> progressThreads;
    std::optional<std::pair<int, std::size_t>> result; // the value, and how much progress came before
    QThread* resultThread = nullptr;
    const Job job = runThenCallback(
        [&](const JobControl& control) {
            workThread = QThread::currentThread();
            for (std::uint64_t done = 1; done <= 1000; ++done)
                control.progress(done, 1000);
            return std::make_unique<int>(42); // a result that cannot be copied
        },
        &context,
        [&](std::unique_ptr<int> value) {
            result.emplace(*value, progress.size());
            resultThread = QThread::currentThread();
        },
        [&](std::uint64_t done, std::uint64_t total) {
            EXPECT_EQ(total, 1000u);
            progress.push_back(done);
            progressThreads.push_back(QThread::currentThread());
        });
    EXPECT_TRUE(job.running());
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
    EXPECT_FALSE(job.running());
    EXPECT_EQ(result->first, 42);
    EXPECT_NE(workThread, QThread::currentThread());
    EXPECT_EQ(resultThread, QThread::currentThread());
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(result->second, progress.size()) << "progress after the result";
    EXPECT_EQ(progress.back(), 1000u) << "the latest progress was lost";
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    for (QThread* thread : progressThreads)
        EXPECT_EQ(thread, QThread::currentThread());
}

TEST(Job, ACancelledJobStopsAtItsNextCheckAndStillReportsBack) {
    QObject context;
    std::atomic<bool> started{false};
    const std::atomic<bool> never{false};
    std::optional<bool> sawCancel;
    const Job job = runThenCallback(
        [&](const JobControl& control) {
            started = true;
            holdUntil(never, control);
            return control.cancelled() && *control.cancelFlag();
        },
        &context, [&](bool cancelled) { sawCancel = cancelled; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 30000));
    EXPECT_FALSE(job.cancelled());
    job.cancel();
    EXPECT_TRUE(job.cancelled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return sawCancel.has_value(); }, 30000));
    EXPECT_TRUE(*sawCancel);
    EXPECT_FALSE(job.running());
}

// The rule for a window that goes: its jobs are cancelled, nothing of theirs reaches it, and nothing
// waits for them.
TEST(Job, AContextThatGoesCancelsItsJobAndGetsNothingBack) {
    auto context = std::make_unique<QObject>();
    std::atomic<bool> started{false};
    std::atomic<bool> stopped{false};
    const std::atomic<bool> never{false};
    bool called = false;
    // Its last copy goes when the job is over: delivered, dropped or never sent.
    auto over = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<void> probe(nullptr, [over](void*) { *over = true; });
    runThenCallback(
        [&](const JobControl& control) {
            started = true;
            control.progress(1, 2);
            holdUntil(never, control);
            control.progress(2, 2);
            stopped = control.cancelled();
            return 0;
        },
        context.get(), [&, probe](int) { called = true; },
        [&](std::uint64_t, std::uint64_t) { called = true; });
    probe.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 30000));
    context.reset();
    called = false; // what came while it lived counts not
    ASSERT_TRUE(QTest::qWaitFor([&] { return over->load(); }, 30000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(called);
}

// Work that does not look at its token (a library call under way) holds no one: the context goes at
// once, and the work's late result goes nowhere.
TEST(Job, NothingWaitsForWorkThatIgnoresItsCancel) {
    auto context = std::make_unique<QObject>();
    std::atomic<bool> started{false};
    std::atomic<bool> released{false};
    std::atomic<bool> returned{false};
    bool called = false;
    const Job job = runThenCallback(
        [&](const JobControl&) {
            started = true;
            while (!released)
                std::this_thread::sleep_for(1ms);
            returned = true;
            return 0;
        },
        context.get(), [&](int) { called = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 30000));
    context.reset(); // a wait here would never end: the work is released only below
    EXPECT_TRUE(job.cancelled());
    released = true;
    job.waitForWork();
    EXPECT_TRUE(returned);
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

// A long-lived context (an uploader reads every reply on a job) keeps no trace of the jobs it had.
TEST(Job, ManyJobsForOneContextEachReportOnceAndLeaveNoWatchOnIt) {
    struct Context : QObject {
        int watches() const { return receivers(SIGNAL(destroyed(QObject*))); }
    } context;
    int results = 0;
    std::vector<Job> jobs;
    for (int i = 0; i < 50; ++i)
        jobs.push_back(
            runThenCallback([i](const JobControl&) { return i; }, &context, [&](int) { ++results; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return results == 50; }, 30000));
    for (const Job& job : jobs)
        EXPECT_FALSE(job.running());
    EXPECT_EQ(context.watches(), 0);
    EXPECT_FALSE(Job().running());
}

} // namespace
} // namespace relquill
