#pragma once

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace relquill {

// Work off the window thread, one way for every job of the program:
//
//     m_job = runThenCallback(work, context, callback, progress);
//
// `work(control)` runs on a worker thread of the job pool; `callback(result)` then runs on the
// context's thread through its event loop, and `progress(done, total)` on the way. Both are delivered
// only while `context` lives. The work looks at control.cancelled() between its steps.
//
// The rule for a window that closes or goes: it cancels its jobs. A context that is deleted cancels
// its jobs by itself and gets nothing more from them; nothing waits for the work on the window thread,
// which ends at its next check on its own. A job holds nothing of its context's: it keeps copies, or
// things that live to the end of the program (a module's interface). The end of the program waits for
// the jobs still running (the pool is the application object's), each of which is cancelled by then.
//
// Code that must not hold the end at all (a host look-up may never return) keeps a thread of its own.

// The flag a job's work looks at; copies share it.
class CancelToken {
public:
    CancelToken();
    void cancel() const { *m_flag = true; }
    bool cancelled() const { return *m_flag; }
    // For the logic below Qt, which takes the flag itself.
    const std::atomic<bool>* flag() const { return m_flag.get(); }

private:
    std::shared_ptr<std::atomic<bool>> m_flag;
};

using JobProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

namespace detail {

// What a job's worker and its context share.
class JobLink;

void startJob(std::function<void()> run);
std::shared_ptr<JobLink> makeJobLink(QObject* context, JobProgress progress);
const CancelToken& tokenOf(const JobLink& link);
// Runs `deliver` on the context's thread, unless the context is gone by then; the job is over after it.
void finishJob(const std::shared_ptr<JobLink>& link, std::function<void()> deliver);
void reportProgress(const std::shared_ptr<JobLink>& link, std::uint64_t done, std::uint64_t total);
bool jobRunning(const JobLink& link);
void markWorkDone(JobLink& link);
void waitForWork(JobLink& link);

} // namespace detail

// What the work is given: the cancel token and a way to tell how far it is.
class JobControl {
public:
    explicit JobControl(std::shared_ptr<detail::JobLink> link)
        : m_link(std::move(link)) {}

    bool cancelled() const { return detail::tokenOf(*m_link).cancelled(); }
    const std::atomic<bool>* cancelFlag() const { return detail::tokenOf(*m_link).flag(); }
    // Goes to the context's thread; progress that comes faster than the window takes it is merged, the
    // latest counts.
    void progress(std::uint64_t done, std::uint64_t total) const {
        detail::reportProgress(m_link, done, total);
    }
    // The same, for logic that takes a progress function.
    JobProgress progressFunction() const {
        return [link = m_link](std::uint64_t done, std::uint64_t total) {
            detail::reportProgress(link, done, total);
        };
    }

private:
    std::shared_ptr<detail::JobLink> m_link;
};

// The context's handle on a job it started; an empty one (no job) by default.
class Job {
public:
    Job() = default;
    explicit Job(std::shared_ptr<detail::JobLink> link)
        : m_link(std::move(link)) {}

    // The work stops at its next check; the callback still comes (the work tells whether it finished).
    void cancel() const {
        if (m_link)
            detail::tokenOf(*m_link).cancel();
    }
    bool cancelled() const { return m_link && detail::tokenOf(*m_link).cancelled(); }
    // Until its callback has run, on the context's thread.
    bool running() const { return m_link && detail::jobRunning(*m_link); }
    // Blocks until the work has returned (its callback may still come). Only for an owner about to
    // destroy something the work uses, once it has made the work stop at once: a window never waits.
    void waitForWork() const {
        if (m_link)
            detail::waitForWork(*m_link);
    }

private:
    std::shared_ptr<detail::JobLink> m_link;
};

// Starts `work` (callable as Result(const JobControl&)) and hands its result to `callback` (callable
// with a Result) on `context`'s thread; `progress` likewise. Call it on the context's thread. The
// callables are copied, so they must be copyable; the result need not be.
template <class Work, class Callback>
Job runThenCallback(Work work, QObject* context, Callback callback, JobProgress progress = {}) {
    using Result = std::invoke_result_t<Work&, const JobControl&>;
    std::shared_ptr<detail::JobLink> link = detail::makeJobLink(context, std::move(progress));
    detail::startJob([link, work = std::move(work), callback = std::move(callback)]() mutable {
        auto result = std::make_shared<Result>(work(JobControl(link)));
        detail::markWorkDone(*link);
        detail::finishJob(link, [callback, result]() mutable { callback(std::move(*result)); });
    });
    return Job(std::move(link));
}

} // namespace relquill
