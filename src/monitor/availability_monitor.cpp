#include "monitor/availability_monitor.h"

#include "core/named_values.h"
#include "platform/pinger.h"

namespace relquill {

AvailabilityMonitor::AvailabilityMonitor(NamedValues& values, Pinger& pinger, QString forumHost,
                                         QObject* parent)
    : QObject(parent)
    , m_values(values)
    , m_pinger(pinger)
    , m_forumHost(std::move(forumHost)) {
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
}

AvailabilityMonitor::~AvailabilityMonitor() {
    // The end of the program waits for no look-up and no echo: a check under way is cut short, and
    // then no longer uses the pinger, which may go with the monitor.
    m_pinger.stop();
    m_check.waitForWork();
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
    while (!m_check.running() && !m_queue.empty()) {
        const Host host = m_queue.front();
        m_queue.pop_front();
        if (host == Host::Forum ? m_forumAnswered : m_chatAnswered)
            continue;
        // The name is read when the check starts, on this thread, as before.
        const QString name =
            host == Host::Forum ? m_forumHost : QString::fromStdString(m_values.text("chat_host_name"));
        m_check = runThenCallback(
            [&pinger = m_pinger, name](const JobControl&) { return pinger.ping(name, kReplyTimeoutMs); },
            this, [this, host](const PingResult& result) { checked(host, result); });
    }
}

void AvailabilityMonitor::checked(Host host, const PingResult& result) {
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
