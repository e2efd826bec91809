#pragma once

#include "support/private_bus_config.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <utility>

namespace relquill::test {

// A session bus of a test's own (its own dbus-daemon and configuration, so no keyring installed on the
// machine can be started on it), made the process's session bus for as long as it lives, where a
// service of the test's making owns the Secret Service's name: a keyring that answers late, or never.
class PrivateSecretBus {
public:
    explicit PrivateSecretBus(QString connectionName)
        : m_name(std::move(connectionName)) {
        const QString config = writePrivateBusConfig(m_config.path());
        if (config.isEmpty())
            return;
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, "--nofork", "--print-address=1"});
        if (!m_daemon.waitForStarted() || !m_daemon.waitForReadyRead(20000))
            return;
        m_address = m_daemon.readLine().trimmed();
        m_saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address);
        m_connection = QDBusConnection::connectToBus(QString::fromLatin1(m_address), m_name);
    }
    ~PrivateSecretBus() {
        if (m_service)
            m_connection.unregisterService(QStringLiteral("org.freedesktop.secrets"));
        m_service.reset();
        QDBusConnection::disconnectFromBus(m_name);
        if (!m_address.isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", m_saved);
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }
    PrivateSecretBus(const PrivateSecretBus&) = delete;
    PrivateSecretBus& operator=(const PrivateSecretBus&) = delete;

    // False where no dbus-daemon could be started.
    bool started() const { return m_connection.isConnected(); }

    // Makes the service (built with the bus's connection and `arguments`) the Secret Service; null when
    // it could not take the name.
    template <typename Service, typename... Arguments> Service* serve(Arguments&&... arguments) {
        auto service = std::make_unique<Service>(m_connection, std::forward<Arguments>(arguments)...);
        Service* raw = service.get();
        m_service = std::move(service);
        if (!m_connection.registerVirtualObject(QStringLiteral("/"), raw, QDBusConnection::SubPath) ||
            !m_connection.registerService(QStringLiteral("org.freedesktop.secrets")))
            return nullptr;
        return raw;
    }

private:
    QString m_name;
    QTemporaryDir m_config;
    QProcess m_daemon;
    QByteArray m_address;
    QByteArray m_saved;
    QDBusConnection m_connection{QString()};
    std::unique_ptr<QDBusVirtualObject> m_service;
};

} // namespace relquill::test
