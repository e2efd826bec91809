/*
 * Sends one ICMP echo request to a host's first IPv4 address and tells whether the matching reply
 * came, and from where. A ping resolves the name through HostLookup, derives a payload from its
 * identifier and sequence number, sends it and waits. The Linux branch builds the packet by hand
 * and sifts what arrives itself; the Windows branch leaves both to the system, and elsewhere only
 * the look-up runs. The look-up and the Linux wait keep looking at m_stopped, and nothing sets it
 * back, so a stopped pinger stays stopped.
 */
#include "platform/icmp_pinger.h"

#include <QHostAddress>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <optional>

#if defined(_WIN32)
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <icmpapi.h>
// clang-format on
#include <vector>
#elif defined(__linux__)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#endif

namespace relquill {

namespace {

PingResult failed(PingResult::Failure kind) {
    return {kind, {}};
}

// The look-up is left behind, not waited for, once the pinger is stopped.
std::optional<QHostAddress> firstIpv4Address(const QString& host, const HostLookup::Resolver& resolver,
                                             const std::atomic<bool>& stopped) {
    // A blank name fails here, before a thread is started for it.
    if (host.trimmed().isEmpty())
        return std::nullopt;
    const auto addresses = HostLookup::waitUnlessStopped(host, stopped, resolver);
    // Empty when the pinger was stopped meanwhile; ping() then reports LookupFailed, as for a name
    // without addresses.
    if (!addresses)
        return std::nullopt;
    // The resolver's order decides between several. A host with only IPv6 addresses counts as not
    // found, since the echo sent is ICMPv4.
    for (const QHostAddress& address : *addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address;
    }
    return std::nullopt;
}

// The bytes count up from identifier + sequence and wrap at 256: identifier 300 and sequence 1
// give 45, 46, 47 and so on. Successive requests thus carry different bytes, which awaitReply
// compares.
[[maybe_unused]] std::array<unsigned char, IcmpPinger::kPayloadBytes> makePayload(std::uint16_t identifier,
                                                                                  std::uint16_t sequence) {
    std::array<unsigned char, IcmpPinger::kPayloadBytes> payload;
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<unsigned char>(i + identifier + sequence);
    return payload;
}

#if defined(__linux__)

constexpr unsigned char kEchoReply = 0;
constexpr unsigned char kEchoRequest = 8;
constexpr std::size_t kHeaderBytes = 8;
constexpr std::size_t kPacketBytes = kHeaderBytes + IcmpPinger::kPayloadBytes;

class Socket {
public:
    Socket() {
        // The ping socket needs no privilege where the system's ping group range allows it; the kernel
        // then picks the identifier and hands us only our own replies, without the IP header.
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (m_fd < 0) {
            m_fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
            // Set even if this socket fails too, so fd() has to be tested before raw() means
            // anything.
            m_raw = true;
        }
    }
    ~Socket() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor twice.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int fd() const { return m_fd; }
    bool raw() const { return m_raw; }

private:
    int m_fd = -1;
    bool m_raw = false;
};

// The Internet checksum over big-endian 16-bit words; an odd last byte counts as the high half of
// a word.
std::uint16_t checksum(const unsigned char* data, std::size_t size) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
    if (size % 2 != 0)
        sum += static_cast<std::uint32_t>(data[size - 1] << 8);
    // Carries are added back until none is left, since adding one can make another: 0x1FFFE
    // becomes 0x10000, then 1, and the result is 0xFFFE.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

void putWord(unsigned char* at, std::uint16_t value) {
    at[0] = static_cast<unsigned char>(value >> 8);
    at[1] = static_cast<unsigned char>(value & 0xFF);
}

std::uint16_t getWord(const unsigned char* at) {
    return static_cast<std::uint16_t>(at[0] << 8 | at[1]);
}

// Waits for the echo reply that answers our request; anything else that arrives meanwhile (other
// programs' replies on a raw socket, our own request echoed on loopback) is skipped until the
// deadline.
PingResult awaitReply(const Socket& socket, std::uint16_t identifier, std::uint16_t sequence,
                      const std::array<unsigned char, IcmpPinger::kPayloadBytes>& payload, int timeoutMs,
                      const std::atomic<bool>& stopped) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::array<unsigned char, 2048> buffer;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // Only whole milliseconds count, so less than one left, or a timeoutMs of zero, ends the
        // wait without polling.
        if (left <= 0 || stopped)
            return failed(PingResult::Failure::NoReply);
        // In short slices, so a stop is seen soon.
        pollfd waiting{socket.fd(), POLLIN, 0};
        // With 120 ms left, the slices are about 50, 50 and 20.
        const int ready =
            ::poll(&waiting, 1, static_cast<int>(std::min<long long>(left, HostLookup::kStopCheckMs)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return failed(PingResult::Failure::NoReply);
        if (ready == 0)
            continue;

        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        // poll can announce a datagram that the kernel then drops, for a bad checksum say; without
        // MSG_DONTWAIT the read could then block past the deadline.
        const ssize_t received = ::recvfrom(socket.fd(), buffer.data(), buffer.size(), MSG_DONTWAIT,
                                            reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (received < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return failed(PingResult::Failure::NoReply);
        }
        const unsigned char* icmp = buffer.data();
        std::size_t size = static_cast<std::size_t>(received);
        if (socket.raw()) { // a raw socket delivers the IP header too
            if (size < 20)
                continue;
            // The low four bits give the header's length in 32-bit words: 0x45 means 5 words, so
            // 20 bytes, the least an IPv4 header can have.
            const std::size_t ipHeader = static_cast<std::size_t>(buffer[0] & 0x0F) * 4;
            if (ipHeader < 20 || ipHeader > size)
                continue;
            icmp += ipHeader;
            size -= ipHeader;
        }
        // The type rules out our own request, which carries 8. The size check comes first, so the
        // reads below stay within what was received.
        if (size < kPacketBytes || icmp[0] != kEchoReply || icmp[1] != 0)
            continue;
        // On a ping socket the kernel puts its own identifier in place of ours, so it is compared
        // only on a raw one.
        if (getWord(icmp + 6) != sequence || (socket.raw() && getWord(icmp + 4) != identifier))
            continue;
        if (std::memcmp(icmp + kHeaderBytes, payload.data(), payload.size()) != 0)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        if (::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text) == nullptr)
            return failed(PingResult::Failure::NoReply);
        return {PingResult::Failure::None, QString::fromLatin1(text)};
    }
}

#endif

} // namespace

// The upper bound is exclusive, which gives 1 to 65535. A random value makes it unlikely that two
// pingers on raw sockets share an identifier.
IcmpPinger::IcmpPinger(HostLookup::Resolver resolver)
    : m_resolver(std::move(resolver))
    , m_identifier(static_cast<std::uint16_t>(QRandomGenerator::global()->bounded(1, 0x10000))) {}

#if defined(__linux__)

bool IcmpPinger::isAvailable() {
    // The temporary socket is closed at the end of this statement, after the comparison.
    return Socket().fd() >= 0;
}

// timeoutMs covers only the wait after sending; the look-up before it ends with an answer or a
// stop. m_sequence is not atomic, so one pinger runs one ping at a time, while stop() may come
// from another thread.
PingResult IcmpPinger::ping(const QString& host, int timeoutMs) {
    if (m_stopped)
        return failed(PingResult::Failure::NoReply);
    const auto address = firstIpv4Address(host, m_resolver, m_stopped);
    if (!address)
        return failed(PingResult::Failure::LookupFailed);

    const Socket socket;
    if (socket.fd() < 0)
        return failed(PingResult::Failure::NoReply);

    // Starts at 1 and wraps from 65535 to 0.
    const std::uint16_t sequence = ++m_sequence;
    const auto payload = makePayload(m_identifier, sequence);
    // Zero-filled, which leaves the code at 0 and the checksum field at 0, as the sum below needs.
    std::array<unsigned char, kPacketBytes> packet{};
    packet[0] = kEchoRequest;
    putWord(packet.data() + 4, m_identifier);
    putWord(packet.data() + 6, sequence);
    std::memcpy(packet.data() + kHeaderBytes, payload.data(), payload.size());
    // Comes last, because it covers the header and payload written above.
    putWord(packet.data() + 2, checksum(packet.data(), packet.size()));

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address->toIPv4Address());
    if (::sendto(socket.fd(), packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                 sizeof to) != static_cast<ssize_t>(packet.size()))
        return failed(PingResult::Failure::NoReply);
    return awaitReply(socket, m_identifier, sequence, payload, timeoutMs, m_stopped);
}

#elif defined(_WIN32)

bool IcmpPinger::isAvailable() {
    const HANDLE icmp = IcmpCreateFile();
    if (icmp == INVALID_HANDLE_VALUE)
        return false;
    IcmpCloseHandle(icmp);
    return true;
}

// A stop is seen up to the end of the look-up; the echo call then blocks for as long as timeoutMs.
PingResult IcmpPinger::ping(const QString& host, int timeoutMs) {
    if (m_stopped)
        return failed(PingResult::Failure::NoReply);
    const auto address = firstIpv4Address(host, m_resolver, m_stopped);
    if (!address)
        return failed(PingResult::Failure::LookupFailed);

    const HANDLE icmp = IcmpCreateFile();
    if (icmp == INVALID_HANDLE_VALUE)
        return failed(PingResult::Failure::NoReply);
    const std::uint16_t sequence = ++m_sequence;
    auto payload = makePayload(m_identifier, sequence);
    // The API wants room for the reply structure, the echoed data and 8 more bytes for an ICMP
    // error message.
    std::vector<unsigned char> reply(sizeof(ICMP_ECHO_REPLY) + payload.size() + 8);
    const IPAddr destination = htonl(address->toIPv4Address());
    // The system matches reply to request, so identifier and sequence serve only to vary the
    // payload here.
    const DWORD replies =
        IcmpSendEcho(icmp, destination, payload.data(), static_cast<WORD>(payload.size()), nullptr,
                     reply.data(), static_cast<DWORD>(reply.size()), static_cast<DWORD>(timeoutMs));
    IcmpCloseHandle(icmp);
    const auto* echo = reinterpret_cast<const ICMP_ECHO_REPLY*>(reply.data());
    // The count is tested first, as the buffer holds no reply when it is 0; a reply that did come
    // may still carry an error status.
    if (replies == 0 || echo->Status != IP_SUCCESS)
        return failed(PingResult::Failure::NoReply);
    return {PingResult::Failure::None, QHostAddress(ntohl(echo->Address)).toString()};
}

#else

bool IcmpPinger::isAvailable() {
    return false;
}

// No ICMP echo on this system yet: every check fails like a blocked echo.
PingResult IcmpPinger::ping(const QString& host, int) {
    // The look-up still runs, so an unknown name is told apart from a missing reply.
    if (!firstIpv4Address(host, m_resolver, m_stopped))
        return failed(PingResult::Failure::LookupFailed);
    return failed(PingResult::Failure::NoReply);
}

#endif

} // namespace relquill
