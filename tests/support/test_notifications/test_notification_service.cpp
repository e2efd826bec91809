/*
 * Starts a private dbus-daemon as a child process, takes its address from the first line it
 * prints, and hands out named connections to it. A second class exports its slots on such a
 * connection and claims the notification service's name, so Notify calls sent over the bus land in
 * its list. Calls that arrive while it is not answering are kept with their ids until they are
 * released.
 */
#include "support/test_notifications/test_notification_service.h"

#include "support/private_bus_config.h"

#include <QDBusMessage>

#include <utility>

namespace relquill::test {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

PrivateBus::PrivateBus(const QStringList& activatable) {
    // Each early return leaves m_address empty, and that is what isRunning() reports as not
    // running.
    const QString config = writePrivateBusConfig(m_config.path(), activatable);
    if (config.isEmpty())
        return;
    // With --nofork the daemon stays the direct child of m_daemon, so kill() in the destructor
    // reaches it.
    const QStringList arguments{QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                QStringLiteral("--nopidfile"), QStringLiteral("--print-address")};
    m_daemon.start(QStringLiteral("dbus-daemon"), arguments);
    if (!m_daemon.waitForStarted(5000))
        return;
    // Waits for a whole line, at most 50 times 100 ms, about 5 s; without one the address stays
    // empty.
    for (int i = 0; i < 50 && !m_daemon.canReadLine(); ++i)
        m_daemon.waitForReadyRead(100);
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
    // Qt keeps named connections in a registry of its own until they are disconnected by name.
    for (const QString& name : m_names)
        QDBusConnection::disconnectFromBus(name);
    m_daemon.kill();
    m_daemon.waitForFinished(5000);
}

QDBusConnection PrivateBus::connect(const QString& name) const {
    const_cast<QStringList&>(m_names) << name;
    return QDBusConnection::connectToBus(m_address, name);
}

TestNotificationService::TestNotificationService(const QDBusConnection& bus)
    : m_bus(bus) {}

TestNotificationService::~TestNotificationService() {
    unregisterService();
}

bool TestNotificationService::registerService() {
    // The object goes up before the name, so a caller that sees the service appear also finds its
    // path.
    return m_bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots) &&
           m_bus.registerService(kService);
}

void TestNotificationService::unregisterService() {
    m_bus.unregisterService(kService);
    m_bus.unregisterObject(kPath);
}

void TestNotificationService::invokeAction(uint id, const QString& action) {
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
    signal << id << action;
    m_bus.send(signal);
}

void TestNotificationService::answerHeldCalls() {
    // The list is emptied before the replies go out, so a second call does not answer the same
    // messages again.
    for (const auto& [call, id] : std::exchange(m_held, {}))
        m_bus.send(call.createReply(id));
}

uint TestNotificationService::Notify(const QString& appName, uint, const QString& appIcon,
                                     const QString& summary, const QString& body, const QStringList& actions,
                                     const QVariantMap& hints, int) {
    calls.push_back({appName, appIcon, summary, body, actions, hints});
    if (!m_answering) {
        // A delayed reply makes QtDBus ignore the return value below; the id is kept with the
        // message instead.
        setDelayedReply(true); // the reply, if any, comes from answerHeldCalls()
        m_held.emplace_back(message(), m_nextId);
    }
    return m_nextId++;
}

QStringList TestNotificationService::GetCapabilities() {
    return {QStringLiteral("actions"), QStringLiteral("body")};
}

} // namespace relquill::test
