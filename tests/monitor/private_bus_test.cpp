// The tests' own D-Bus daemons see only the services the tests give them: a notification daemon or a
// keyring installed on the machine (here, service files in the desktop's data folders) cannot be
// started on them, so the tests of the desktop's notices and of the keyring hold on any machine.
#include "support/private_secret_bus.h"
#include "support/test_notifications/test_notification_service.h"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <utility>
#include <vector>

namespace relquill {
namespace {

// The desktop's data folders pointed at a folder whose service files name the notification service
// and the Secret Service, as dunst and a keyring install them; as they were again afterwards.
class InstalledServices {
public:
    InstalledServices() {
        const QDir services(m_desktop.filePath(QStringLiteral("dbus-1/services")));
        EXPECT_TRUE(services.mkpath(QStringLiteral(".")));
        for (const char* name : {"org.freedesktop.Notifications", "org.freedesktop.secrets"}) {
            QFile service(services.filePath(QString::fromLatin1(name) + QStringLiteral(".service")));
            EXPECT_TRUE(service.open(QIODevice::WriteOnly));
            service.write(QByteArray("[D-BUS Service]\nName=") + name + "\nExec=/bin/false\n");
        }
        for (const char* variable : {"XDG_DATA_DIRS", "XDG_DATA_HOME"}) {
            m_saved.emplace_back(variable, qgetenv(variable));
            qputenv(variable, m_desktop.path().toUtf8());
        }
    }
    ~InstalledServices() {
        for (const auto& [variable, value] : m_saved) {
            if (value.isNull())
                qunsetenv(variable);
            else
                qputenv(variable, value);
        }
    }

private:
    QTemporaryDir m_desktop;
    std::vector<std::pair<const char*, QByteArray>> m_saved;
};

// The names a bus can start, besides its own, in order, between spaces.
std::string activatableNames(const QDBusConnection& bus) {
    const QDBusReply<QStringList> reply = bus.interface()->call(QStringLiteral("ListActivatableNames"));
    EXPECT_TRUE(reply.isValid()) << reply.error().message().toStdString();
    QStringList names = reply.value();
    names.removeAll(QStringLiteral("org.freedesktop.DBus"));
    names.sort();
    return names.join(QLatin1Char(' ')).toStdString();
}

TEST(PrivateBus, StartsOnlyTheServicesTheTestGivesIt) {
    const InstalledServices installed;

    const test::PrivateBus none;
    ASSERT_TRUE(none.isRunning());
    EXPECT_EQ(activatableNames(none.connect(QStringLiteral("probe-none"))), "");

    const test::PrivateBus own({QStringLiteral("org.example.Own")});
    ASSERT_TRUE(own.isRunning());
    EXPECT_EQ(activatableNames(own.connect(QStringLiteral("probe-own"))), "org.example.Own");

    const test::PrivateSecretBus keyring(QStringLiteral("probe-keyring-bus"));
    ASSERT_TRUE(keyring.started());
    const QDBusConnection session = QDBusConnection::connectToBus(
        QString::fromUtf8(qgetenv("DBUS_SESSION_BUS_ADDRESS")), QStringLiteral("probe-keyring"));
    EXPECT_EQ(activatableNames(session), "");
    QDBusConnection::disconnectFromBus(QStringLiteral("probe-keyring"));
}

} // namespace
} // namespace relquill
