#pragma once

#include "platform/desktop_notifier.h"

#include <QDBusConnection>
#include <QSet>

class QDBusPendingCallWatcher;

namespace relquill {

// Notices through org.freedesktop.Notifications on the session bus. Every call is asynchronous, with
// a time-out of its own, so a service that never answers costs the window thread nothing.
class DbusDesktopNotifier : public DesktopNotifier {
    Q_OBJECT
public:
    static constexpr int kCallTimeoutMs = 5000;

    explicit DbusDesktopNotifier(const QDBusConnection& bus = QDBusConnection::sessionBus(),
                                 int callTimeoutMs = kCallTimeoutMs, QObject* parent = nullptr);

    bool isAvailable() const override { return m_available; }
    void notify(const QString& summary, const QString& body) override;

private slots:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

private:
    void notifyAnswered(QDBusPendingCallWatcher* call);

    QDBusConnection m_bus;
    int m_callTimeoutMs;
    bool m_available = false;
    // Notices of this run: an action on an older notice (kept in the desktop's history from an earlier
    // run) is not ours to follow.
    QSet<uint> m_ours;
};

} // namespace relquill
