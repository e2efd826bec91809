#include "platform/job.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <condition_variable>
#include <mutex>

namespace relquill {

namespace {

const QString kPoolName = QStringLiteral("relquill jobs");
// Jobs are few (a torrent, screenshots, a media reading a form, an echo check): none ever waits for
// a thread.
constexpr int kMostJobs = 32;

// The application object's: its end waits for the jobs still running, after every window is gone.
QThreadPool& jobPool() {
    QCoreApplication* application = QCoreApplication::instance();
    Q_ASSERT_X(application, "runThenCallback",
               "jobs report through an event loop: make the application first");
    auto* pool = application->findChild<QThreadPool*>(kPoolName, Qt::FindDirectChildrenOnly);
    if (!pool) {
        pool = new QThreadPool(application);
        pool->setObjectName(kPoolName);
        pool->setMaxThreadCount(kMostJobs);
    }
    return *pool;
}

} // namespace

CancelToken::CancelToken()
    : m_flag(std::make_shared<std::atomic<bool>>(false)) {}

namespace detail {

class JobLink {
public:
    CancelToken token;
    JobProgress progress;
    std::atomic<bool> running{true};

    std::mutex mutex;
    QObject* context = nullptr; // null once it is gone
    QMetaObject::Connection watch;
    bool progressPending = false;
    bool workDone = false;
    std::condition_variable workEnded;
    std::uint64_t done = 0;
    std::uint64_t total = 0;

    // Posted while the context is known to live (under the lock its destruction takes): an event for
    // an object deleted before it is handled goes with it.
    void post(std::function<void()> call) {
        if (context)
            QMetaObject::invokeMethod(context, std::move(call), Qt::QueuedConnection);
    }
};

std::shared_ptr<JobLink> makeJobLink(QObject* context, JobProgress progress) {
    auto link = std::make_shared<JobLink>();
    link->context = context;
    link->progress = std::move(progress);
    link->watch = QObject::connect(context, &QObject::destroyed, [weak = std::weak_ptr<JobLink>(link)] {
        if (const std::shared_ptr<JobLink> gone = weak.lock()) {
            const std::lock_guard lock(gone->mutex);
            gone->context = nullptr;
            gone->token.cancel();
        }
    });
    return link;
}

void startJob(std::function<void()> run) {
    jobPool().start([run = std::move(run)] {
        // The window and the rest of the desktop go first: the pool runs nothing else.
        QThread::currentThread()->setPriority(QThread::LowPriority);
        run();
    });
}

const CancelToken& tokenOf(const JobLink& link) {
    return link.token;
}

bool jobRunning(const JobLink& link) {
    return link.running;
}

void markWorkDone(JobLink& link) {
    const std::lock_guard lock(link.mutex);
    link.workDone = true;
    link.workEnded.notify_all();
}

void waitForWork(JobLink& link) {
    std::unique_lock lock(link.mutex);
    link.workEnded.wait(lock, [&link] { return link.workDone; });
}

void finishJob(const std::shared_ptr<JobLink>& link, std::function<void()> deliver) {
    const std::lock_guard lock(link->mutex);
    link->post([link, deliver = std::move(deliver)] {
        link->running = false;
        QObject::disconnect(link->watch);
        deliver();
    });
}

void reportProgress(const std::shared_ptr<JobLink>& link, std::uint64_t done, std::uint64_t total) {
    if (!link->progress)
        return;
    const std::lock_guard lock(link->mutex);
    link->done = done;
    link->total = total;
    if (std::exchange(link->progressPending, true))
        return; // the one on its way takes the latest
    link->post([link] {
        std::unique_lock lock(link->mutex);
        link->progressPending = false;
        const std::uint64_t done = link->done, total = link->total;
        lock.unlock();
        link->progress(done, total);
    });
}

} // namespace detail

} // namespace relquill
