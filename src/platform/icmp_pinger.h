#pragma once

#include "platform/host_lookup.h"
#include "platform/pinger.h"

#include <atomic>
#include <cstdint>

namespace relquill {

// ICMP echo as the system allows it to an ordinary program. On Linux an unprivileged ping socket
// (SOCK_DGRAM/IPPROTO_ICMP) when the system permits it, else a raw socket (root or CAP_NET_RAW); on
// Windows the system's ICMP service. A machine that permits neither gets "no reply" for every check.
class IcmpPinger : public Pinger {
public:
    static constexpr int kPayloadBytes = 128;

    // `resolver`: tests put in one that never answers.
    explicit IcmpPinger(HostLookup::Resolver resolver = HostLookup::systemResolver());
    // Whether this machine lets the program send an echo at all (false: every check fails).
    static bool isAvailable();
    PingResult ping(const QString& host, int timeoutMs) override;
    void stop() override { m_stopped = true; }

private:
    HostLookup::Resolver m_resolver;
    std::atomic<bool> m_stopped = false;
    std::uint16_t m_identifier;
    std::uint16_t m_sequence = 0;
};

} // namespace relquill
