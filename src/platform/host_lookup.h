#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

class QObject;

namespace relquill {

// Host-name look-ups that nothing ever waits for at the end: each runs on a thread of its own that
// is left behind when its answer is no longer wanted, so a resolver that never answers cannot hold up
// the end of the program (nor does Qt's look-up pool, which is waited for at exit).
class HostLookup {
public:
    // The system's resolver by default; tests put one in that never answers.
    using Resolver = std::function<QList<QHostAddress>(const QString& host)>;
    static Resolver systemResolver();

    // `done` runs on `context`'s thread with the addresses (empty: none) unless `context` is gone by
    // then; deleting `context` is how a look-up is abandoned.
    static void start(const QString& host, QObject* context, std::function<void(QList<QHostAddress>)> done,
                      Resolver resolver = systemResolver());
    // Blocks the calling thread until the answer, or nothing once `stopped` turns true (looked at every
    // kStopCheckMs).
    static std::optional<QList<QHostAddress>> waitUnlessStopped(const QString& host,
                                                                const std::atomic<bool>& stopped,
                                                                Resolver resolver = systemResolver());

    static constexpr int kStopCheckMs = 50;
};

} // namespace relquill
