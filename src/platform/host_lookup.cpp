#include "platform/host_lookup.h"

#include <QHostInfo>
#include <QObject>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace relquill {

namespace {

// Where a left-behind look-up thread puts its answer; shared with whoever still wants it.
struct Mailbox {
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<QList<QHostAddress>> answer;
    QObject* context = nullptr; // cleared, under the lock, when the context goes
    std::function<void(QList<QHostAddress>)> done;
};

// The resolver runs on a detached thread that holds only the mailbox and its own copies. Not a job
// (runThenCallback): the system's resolver may never return and cannot be told to stop, and the end of
// the program waits for its jobs; a thread left behind is the only kind nothing waits for.
void resolveDetached(const QString& host, std::shared_ptr<Mailbox> box, HostLookup::Resolver resolver) {
    std::thread([host, box = std::move(box), resolver = std::move(resolver)] {
        QList<QHostAddress> addresses = resolver(host);
        const std::lock_guard lock(box->mutex);
        box->answer = addresses;
        box->arrived.notify_all();
        if (box->context) {
            // Posted while the context is known to live; an event for an object that is deleted before
            // it is handled is dropped with it.
            QMetaObject::invokeMethod(
                box->context, [box, addresses] { box->done(addresses); }, Qt::QueuedConnection);
        }
    }).detach();
}

} // namespace

HostLookup::Resolver HostLookup::systemResolver() {
    return [](const QString& host) { return QHostInfo::fromName(host).addresses(); };
}

void HostLookup::start(const QString& host, QObject* context, std::function<void(QList<QHostAddress>)> done,
                       Resolver resolver) {
    auto box = std::make_shared<Mailbox>();
    box->context = context;
    box->done = std::move(done);
    QObject::connect(context, &QObject::destroyed, [box] {
        const std::lock_guard lock(box->mutex);
        box->context = nullptr;
    });
    resolveDetached(host, std::move(box), std::move(resolver));
}

std::optional<QList<QHostAddress>>
HostLookup::waitUnlessStopped(const QString& host, const std::atomic<bool>& stopped, Resolver resolver) {
    auto box = std::make_shared<Mailbox>();
    resolveDetached(host, box, std::move(resolver));
    std::unique_lock lock(box->mutex);
    while (!box->answer) {
        if (stopped)
            return std::nullopt;
        box->arrived.wait_for(lock, std::chrono::milliseconds(kStopCheckMs));
    }
    return box->answer;
}

} // namespace relquill
