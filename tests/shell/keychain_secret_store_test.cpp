// Against the real Secret Service of the test session (the test command starts one with an unlocked
// keyring), through the program's own secret-store module.
#include "platform/module_secret_store.h"
#include "support/broken_modules.h"
#include "support/logged_warnings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <QtGlobal>

#include <gtest/gtest.h>

using namespace relquill;

namespace {

ModuleSecretStore keychain(int timeoutMs = 5000) {
    return ModuleSecretStore({QStringLiteral(RELQUILL_KEYCHAIN_MODULE)}, nullptr,
                             QStringLiteral("relquill-test"), timeoutMs);
}

} // namespace

TEST(KeychainSecretStore, StoresReadsAndRemovesAPassword) {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no D-Bus session bus: run the tests through scripts/test.sh";
    ModuleSecretStore store = keychain();
    const QString user = QStringLiteral("тест-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    ASSERT_TRUE(store.writePassword(user, QStringLiteral("пароль s3cret")))
        << "the Secret Service did not take the password";
    EXPECT_EQ(store.readPassword(user), QStringLiteral("пароль s3cret"));
    std::optional<std::optional<QString>> later;
    store.readPasswordLater(user, [&](std::optional<QString> password) { later = std::move(password); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return later.has_value(); }, 10000));
    EXPECT_EQ(*later, QStringLiteral("пароль s3cret"));
    EXPECT_TRUE(store.removePassword(user));
    EXPECT_EQ(store.readPassword(user), std::nullopt);
}

TEST(KeychainSecretStore, AStoreThatNeverAnswersGivesUpInTime) {
    // A session bus address where nobody listens: every job fails or times out, never hangs.
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/relquill-bus");
    ModuleSecretStore store = keychain(1000);
    EXPECT_EQ(store.readPassword(QStringLiteral("nobody")), std::nullopt);
    qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
}

TEST(KeychainSecretStore, WithoutItsModuleTheStoreIsUnavailableAndTheLogAndTheMemberHearWhyOnce) {
    QTemporaryDir dir;
    for (const QStringList& moduleFiles :
         test::brokenModuleInstallations(dir, ModuleSecretStore::moduleFileName())) {
        SCOPED_TRACE(moduleFiles.first().toStdString());
        QStringList warnings;
        test::FakeMessageBoxes boxes;
        {
            test::LoggedWarnings logged;
            ModuleSecretStore store(moduleFiles, &boxes, QStringLiteral("relquill-test"));
            int answers = 0;
            std::optional<QString> answer = QStringLiteral("untouched");
            // First, as a program's start asks it: the answer comes later, never inside the call.
            store.readPasswordLater(QStringLiteral("member"), [&](std::optional<QString> password) {
                ++answers;
                answer = std::move(password);
            });
            EXPECT_EQ(answers, 0) << "answered inside the call";
            EXPECT_FALSE(store.writePassword(QStringLiteral("member"), QStringLiteral("secret")));
            EXPECT_EQ(store.readPassword(QStringLiteral("member")), std::nullopt);
            EXPECT_FALSE(store.removePassword(QStringLiteral("member")));
            EXPECT_TRUE(boxes.shown.empty()) << "the member is told in the middle of a call";
            ASSERT_TRUE(QTest::qWaitFor([&] { return answers > 0; }, 5000));
            QTest::qWait(10);
            EXPECT_EQ(answers, 1);
            EXPECT_EQ(answer, std::nullopt);
            warnings = logged.texts();
        }
        test::expectOneWarningWhy(warnings, QStringLiteral("no secret store"), moduleFiles,
                                  ModuleSecretStore::moduleFileName());
        test::expectOneMessageWhy(boxes, QStringLiteral("Пароль не сохраняется"));
    }
}
