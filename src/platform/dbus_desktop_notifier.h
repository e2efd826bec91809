#pragma once

#include "platform/desktop_notifier.h"

#include <QDBusConnection>
#include <QSet>
#include <QVariantList>

#include <functional>

class QDBusMessage;
class QDBusPendingCallWatcher;

namespace relquill {

// Notices through org.freedesktop.Notifications on the session bus. Every call is asynchronous, with
// a time-out of its own, so a service that never answers costs the window thread nothing.
class DbusDesktopNotifier : public DesktopNotifier {
    Q_OBJECT
public:
    static constexpr int kCallTimeoutMs = 5000;

    using BusSource = std::function<QDBusConnection()>;

    // On the bus `source` gives (the session bus), joined from the event loop: joining is a round trip
    // to the bus daemon that the main window need not wait for. A notice asked for before then joins at
    // once.
    explicit DbusDesktopNotifier(BusSource source = &QDBusConnection::sessionBus, QObject* parent = nullptr);
    explicit DbusDesktopNotifier(const QDBusConnection& bus, int callTimeoutMs = kCallTimeoutMs,
                                 QObject* parent = nullptr);

    // A notification service runs, or the bus can start one.
    bool isAvailable() const override { return m_running || m_activatable; }
    void notify(const QString& summary, const QString& body) override;

private slots:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

private:
    void join();
    void notifyAnswered(QDBusPendingCallWatcher* call);
    // A call on the bus daemon itself; `answered` runs with a reply that is no error.
    void askBus(const QString& method, const QVariantList& arguments,
                std::function<void(const QDBusMessage&)> answered);

    BusSource m_source;
    QDBusConnection m_bus;
    int m_callTimeoutMs;
    bool m_joined = false;
    bool m_running = false;
    bool m_activatable = false;
    // Notices of this run: an action on an older notice (kept in the desktop's history from an earlier
    // run) is not ours to follow.
    QSet<uint> m_ours;
};

} // namespace relquill
