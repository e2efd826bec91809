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
    checkForumHost();
    checkChatHost();
}

void AvailabilityMonitor::forumRetryTick() {
    checkForumHost();
}

void AvailabilityMonitor::chatRetryTick() {
    checkChatHost();
}

void AvailabilityMonitor::checkForumHost() {
    if (m_forumAnswered)
        return;
    const PingResult result = m_pinger.ping(m_forumHost, kReplyTimeoutMs);
    if (result.answered()) {
        m_forumAnswered = true;
        m_forumRetry.stop();
        emit forumHostAnswered(result.address);
    } else if (!m_forumRetry.isActive()) { // a running retry keeps its rhythm
        m_forumRetry.start();
    }
}

void AvailabilityMonitor::checkChatHost() {
    if (m_chatAnswered)
        return;
    const QString host = QString::fromStdString(m_values.text("chat_host_name"));
    const PingResult result = m_pinger.ping(host, kReplyTimeoutMs);
    if (result.answered()) {
        m_chatAnswered = true;
        m_chatRetry.stop();
        emit chatHostAnswered(result.address);
    } else if (!m_chatRetry.isActive()) {
        m_chatRetry.start();
    }
}

} // namespace relquill
