#include "monitor/availability_monitor.h"

#include "core/named_values.h"
#include "platform/pinger.h"

namespace relquill {

AvailabilityMonitor::AvailabilityMonitor(NamedValues& values, Pinger& pinger, QString forumHost,
                                         QObject* parent)
    : QObject(parent)
    , m_values(values)
    , m_pinger(pinger)
    , m_forumHost(std::move(forumHost))
    , m_worker(new QObject) {
    m_startDelay.setSingleShot(true);
    m_startDelay.setInterval(kStartDelayMs);
    // Retries keep a steady once-a-minute rhythm from the first failure.
    for (QTimer* retry : {&m_forumRetry, &m_chatRetry}) {
        retry->setInterval(kRetryMs);
        retry->setTimerType(Qt::PreciseTimer);
    }
    connect(&m_startDelay, &QTimer::timeout, this, &AvailabilityMonitor::startDelayTick);
    connect(&m_forumRetry, &QTimer::timeout, this, &AvailabilityMonitor::forumRetryTick);
    connect(&m_chatRetry, &QTimer::timeout, this, &AvailabilityMonitor::chatRetryTick);
    m_thread.setObjectName(QStringLiteral("relquill echo checks"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

AvailabilityMonitor::~AvailabilityMonitor() {
    // The end of the program waits for no look-up and no echo: a check under way is cut short.
    m_pinger.stop();
    m_thread.quit();
    m_thread.wait();
}

void AvailabilityMonitor::start() {
    m_startDelay.start();
}

void AvailabilityMonitor::setIntervals(int startDelayMs, int retryMs) {
    m_startDelay.setInterval(startDelayMs);
    m_forumRetry.setInterval(retryMs);
    m_chatRetry.setInterval(retryMs);
}

void AvailabilityMonitor::startDelayTick() {
    m_startDelay.stop();
    check(Host::Forum);
    check(Host::Chat);
}

void AvailabilityMonitor::forumRetryTick() {
    check(Host::Forum);
}

void AvailabilityMonitor::chatRetryTick() {
    check(Host::Chat);
}

void AvailabilityMonitor::check(Host host) {
    m_queue.push_back(host);
    runNextCheck();
}

void AvailabilityMonitor::runNextCheck() {
    while (!m_busy && !m_queue.empty()) {
        const Host host = m_queue.front();
        m_queue.pop_front();
        if (host == Host::Forum ? m_forumAnswered : m_chatAnswered)
            continue;
        // The name is read when the check starts, on this thread, as before.
        const QString name =
            host == Host::Forum ? m_forumHost : QString::fromStdString(m_values.text("chat_host_name"));
        m_busy = true;
        QMetaObject::invokeMethod(m_worker, [this, host, name] {
            const PingResult result = m_pinger.ping(name, kReplyTimeoutMs);
            QMetaObject::invokeMethod(
                this, [this, host, result] { checked(host, result); }, Qt::QueuedConnection);
        });
    }
}

void AvailabilityMonitor::checked(Host host, const PingResult& result) {
    m_busy = false;
    QTimer& retry = host == Host::Forum ? m_forumRetry : m_chatRetry;
    if (result.answered()) {
        (host == Host::Forum ? m_forumAnswered : m_chatAnswered) = true;
        retry.stop();
        if (host == Host::Forum)
            emit forumHostAnswered(result.address);
        else
            emit chatHostAnswered(result.address);
    } else if (!retry.isActive()) { // a running retry keeps its rhythm
        retry.start();
    }
    runNextCheck();
}

} // namespace relquill
