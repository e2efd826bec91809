#include "shots/shot_job.h"

#include <QThread>

namespace relquill {

ShotJob::ShotJob(Taker taker, QObject* parent)
    : QObject(parent)
    , m_taker(std::move(taker)) {}

ShotJob::~ShotJob() {
    m_cancelled = true;
    stopThread();
}

void ShotJob::stopThread() {
    if (m_thread) {
        m_thread->wait();
        m_thread.reset();
    }
}

bool ShotJob::start(const ShotRequest& request) {
    if (m_running)
        return false;
    stopThread(); // the last run's thread has ended its work already
    m_running = true;
    m_cancelled = false;
    m_thread.reset(QThread::create([this, request] {
        const ShotProgress progress = [this](int done, int total) {
            QMetaObject::invokeMethod(
                this, [this, done, total] { emit progressed(done, total); }, Qt::QueuedConnection);
        };
        ShotsTaken taken = m_taker(request, progress, &m_cancelled);
        QMetaObject::invokeMethod(
            this,
            [this, taken = std::move(taken)] {
                m_running = false;
                emit finished(taken);
            },
            Qt::QueuedConnection);
    }));
    m_thread->setObjectName(QStringLiteral("Screenshots"));
    m_thread->start(QThread::LowPriority);
    return true;
}

void ShotJob::cancel() {
    if (m_running)
        m_cancelled = true;
}

} // namespace relquill
