#pragma once

#include "platform/job.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>

namespace relquill {

class NamedValues;
class Pinger;
struct PingResult;

// Checks with ICMP echo whether the forum host and the chat server host answer: once shortly after
// start, then once a minute for each host that has not answered yet. A host that answered is never
// asked again.
//
// A check waits for the look-up plus at most kReplyTimeoutMs; it does that off the window thread
// (runThenCallback), one check at a time in the order they were asked for, so the window thread never
// waits. Each answer is handled on the window thread before the next check starts.
class AvailabilityMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr int kStartDelayMs = 3000;
    static constexpr int kRetryMs = 60000;
    static constexpr int kReplyTimeoutMs = 1000;

    // `values` gives `chat_host_name`, read at every chat check.
    // `pinger` is used by one check at a time, off the window thread, and must outlive the monitor.
    AvailabilityMonitor(NamedValues& values, Pinger& pinger, QString forumHost, QObject* parent = nullptr);
    // Stops the pinger and waits for the check in progress, which that ends within a twentieth of a
    // second (its answer dropped): the program's end waits on no look-up and no echo.
    ~AvailabilityMonitor() override;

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
    // True while a check is asked for or waits for its answer.
    bool checking() const { return m_check.running() || !m_queue.empty(); }

signals:
    // `address` is the replying address as dotted text.
    void forumHostAnswered(const QString& address);
    void chatHostAnswered(const QString& address);

private:
    enum class Host { Forum, Chat };

    void check(Host host);
    void runNextCheck();
    void checked(Host host, const PingResult& result);

    NamedValues& m_values;
    Pinger& m_pinger;
    QString m_forumHost;
    QTimer m_startDelay;
    QTimer m_forumRetry;
    QTimer m_chatRetry;
    bool m_forumAnswered = false;
    bool m_chatAnswered = false;
    std::deque<Host> m_queue;
    Job m_check; // the one under way
};

} // namespace relquill
