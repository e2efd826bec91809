#pragma once

#include <QString>

namespace relquill {

// One ICMP echo check of a host.
struct PingResult {
    // Why a check failed. (Kind 1, a socket library that fails to start, cannot reach a caller.)
    enum class Failure { None = 0, LookupFailed = 2, NoReply = 3 };

    Failure failure = Failure::NoReply;
    QString address; // the replying address as dotted text, when answered

    bool answered() const { return failure == Failure::None; }
};

// Sends one echo request to the first IPv4 address of `host` and waits for its reply. Blocks the
// caller for the name lookup plus at most `timeoutMs`.
class Pinger {
public:
    virtual ~Pinger() = default;
    virtual PingResult ping(const QString& host, int timeoutMs) = 0;
    // From any thread, for the end of the program: a check under way ends within a twentieth of a
    // second (failed), and every later one fails at once.
    virtual void stop() {}
};

} // namespace relquill
