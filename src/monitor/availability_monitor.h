#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace relquill {

class NamedValues;
class Pinger;

// Checks with ICMP echo whether the forum host and the chat server host answer: once shortly after
// start, then once a minute for each host that has not answered yet. A host that answered is never
// asked again. Each check blocks the caller for the lookup plus at most kReplyTimeoutMs.
class AvailabilityMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr int kStartDelayMs = 3000;
    static constexpr int kRetryMs = 60000;
    static constexpr int kReplyTimeoutMs = 1000;

    // `values` gives `chat_host_name`, read at every chat check.
    AvailabilityMonitor(NamedValues& values, Pinger& pinger, QString forumHost, QObject* parent = nullptr);

    // Called once the windows are built: the first checks follow after the start delay.
    void start();
    // Other waits than kStartDelayMs and kRetryMs, so that tests can run the timers for real.
    void setIntervals(int startDelayMs, int retryMs);

    // Timer ticks, public so that tests need not wait for them.
    void startDelayTick();
    void forumRetryTick();
    void chatRetryTick();

    bool isStartDelayRunning() const { return m_startDelay.isActive(); }
    bool isForumRetryRunning() const { return m_forumRetry.isActive(); }
    bool isChatRetryRunning() const { return m_chatRetry.isActive(); }
    int forumRetryRemainingMs() const { return m_forumRetry.remainingTime(); }

signals:
    // `address` is the replying address as dotted text.
    void forumHostAnswered(const QString& address);
    void chatHostAnswered(const QString& address);

private:
    void checkForumHost();
    void checkChatHost();

    NamedValues& m_values;
    Pinger& m_pinger;
    QString m_forumHost;
    QTimer m_startDelay;
    QTimer m_forumRetry;
    QTimer m_chatRetry;
    bool m_forumAnswered = false;
    bool m_chatAnswered = false;
};

} // namespace relquill
