#pragma once

#include "platform/pinger.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace relquill::test {

// Answers from a table of hosts: a host marked reachable answers with its address, any other host
// gives the failure set for it (no reply unless told otherwise). Every check is recorded.
class FakePinger : public Pinger {
public:
    void setReachable(const QString& host, const QString& address) {
        m_results[host] = {PingResult::Failure::None, address};
    }
    void setFailing(const QString& host, PingResult::Failure failure = PingResult::Failure::NoReply) {
        m_results[host] = {failure, {}};
    }

    PingResult ping(const QString& host, int timeoutMs) override {
        checked << host;
        timeouts << timeoutMs;
        return m_results.value(host, PingResult{PingResult::Failure::NoReply, {}});
    }

    QStringList checked;
    QList<int> timeouts;

private:
    QMap<QString, PingResult> m_results;
};

} // namespace relquill::test
