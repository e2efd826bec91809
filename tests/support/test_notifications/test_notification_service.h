#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <utility>
#include <vector>

namespace relquill::test {

// A D-Bus daemon of the test's own, so that nothing on the desktop's session bus is touched, with a
// configuration of its own (writePrivateBusConfig): what the machine has installed is not seen on it.
class PrivateBus {
public:
    // `activatable`: service names the bus can start on demand (from service files that start
    // nothing that works), as a desktop's session bus knows its installed services; no others.
    explicit PrivateBus(const QStringList& activatable = {});
    ~PrivateBus();
    bool isRunning() const { return !m_address.isEmpty(); }
    // A new connection to the bus under a name of its own.
    QDBusConnection connect(const QString& name) const;

private:
    QTemporaryDir m_config;
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

// Plays the desktop's notification service on a bus: records every Notify call, answers with
// increasing ids (or not at all), and emits ActionInvoked when a test says so.
class TestNotificationService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString appName;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };

    explicit TestNotificationService(const QDBusConnection& bus);
    ~TestNotificationService() override;

    bool registerService();
    void unregisterService();
    // Not answering, calls are held: answerHeldCalls() answers them later, or they are never answered.
    void setAnswering(bool answering) { m_answering = answering; }
    void answerHeldCalls();
    void invokeAction(uint id, const QString& action);

    std::vector<Call> calls;

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout);
    QStringList GetCapabilities();

private:
    QDBusConnection m_bus;
    bool m_answering = true;
    std::vector<std::pair<QDBusMessage, uint>> m_held;
    uint m_nextId = 1;
};

} // namespace relquill::test
