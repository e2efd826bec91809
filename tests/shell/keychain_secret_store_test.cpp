// Against the real Secret Service of the test session (the test command starts one with an unlocked
// keyring).
#include "platform/keychain_secret_store.h"

#include <QUuid>
#include <QtGlobal>

#include <gtest/gtest.h>

using namespace relquill;

TEST(KeychainSecretStore, StoresReadsAndRemovesAPassword) {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no D-Bus session bus: run the tests through scripts/test.sh";
    KeychainSecretStore store(QStringLiteral("relquill-test"));
    const QString user = QStringLiteral("тест-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    ASSERT_TRUE(store.writePassword(user, QStringLiteral("пароль s3cret")))
        << "the Secret Service did not take the password";
    EXPECT_EQ(store.readPassword(user), QStringLiteral("пароль s3cret"));
    EXPECT_TRUE(store.removePassword(user));
    EXPECT_EQ(store.readPassword(user), std::nullopt);
}

TEST(KeychainSecretStore, AStoreThatNeverAnswersGivesUpInTime) {
    // A session bus address where nobody listens: every job fails or times out, never hangs.
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/relquill-bus");
    KeychainSecretStore store(QStringLiteral("relquill-test"), 1000);
    EXPECT_EQ(store.readPassword(QStringLiteral("nobody")), std::nullopt);
    qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
}
