// Against the real Secret Service of the test session (the test command starts one with an unlocked
// keyring), through the program's own secret-store module.
#include "platform/module_secret_store.h"
#include "support/broken_modules.h"
#include "support/logged_warnings.h"
#include "support/private_secret_bus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <QtGlobal>

#include <gtest/gtest.h>

using namespace relquill;

namespace {

ModuleSecretStore keychain(int readTimeoutMs = 5000) {
    return ModuleSecretStore({QStringLiteral(RELQUILL_KEYCHAIN_MODULE)}, nullptr,
                             QStringLiteral("relquill-test"), readTimeoutMs);
}

// What a call on the store answers, once it has; the calls never answer inside themselves.
template <typename T> struct Answer {
    std::optional<T> value;
    int count = 0;
    std::function<void(T)> callback() {
        return [this](T answer) {
            value = std::move(answer);
            ++count;
        };
    }
    bool wait(int timeoutMs = 10000) {
        return QTest::qWaitFor([&] { return count > 0; }, timeoutMs);
    }
};
using ReadAnswer = Answer<std::optional<QString>>;
using DoneAnswer = Answer<bool>;

// A Secret Service on a bus of its own that answers every call, but only after `delayMs`, and then
// with a refusal: the keyring behind an unlock prompt the member takes long over and then cancels.
class LateService : public QDBusVirtualObject {
public:
    LateService(QDBusConnection connection, int delayMs)
        : m_connection(std::move(connection))
        , m_delayMs(delayMs) {}
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        ++calls;
        QTimer::singleShot(m_delayMs, [this, message] {
            m_connection.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.Secret.Error.IsLocked"),
                                         QStringLiteral("the prompt was dismissed")));
        });
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
    int calls = 0;

private:
    QDBusConnection m_connection;
    int m_delayMs;
};

} // namespace

// The keyring answers long after the read's time: the read has given up by then, while the write
// waits for the true answer however long it takes, and the event loop runs on all the while. First in
// this file: the keyring library keeps the bus it first used for the rest of the process.
TEST(KeychainSecretStore, AStoreThatAnswersLateIsWaitedForOnlyByWhatMayWait) {
    test::PrivateSecretBus bus(QStringLiteral("late"));
    if (!bus.started())
        GTEST_SKIP() << "no dbus-daemon";
    constexpr int kLateMs = 2500;
    const LateService* service = bus.serve<LateService>(kLateMs);
    ASSERT_NE(service, nullptr);

    ModuleSecretStore store = keychain(1000);
    ReadAnswer read;
    DoneAnswer written;
    store.readPassword(QStringLiteral("member"), read.callback());
    store.writePassword(QStringLiteral("member"), QStringLiteral("secret"), written.callback());
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(0);
    ASSERT_TRUE(read.wait(kLateMs));
    EXPECT_EQ(*read.value, std::nullopt);
    EXPECT_EQ(written.count, 0) << "the write gave up before the store answered";
    EXPECT_GT(ticks, 10);
    ASSERT_TRUE(written.wait(30000)) << "the late answer never reached the write";
    EXPECT_FALSE(*written.value);
    EXPECT_GT(service->calls, 0) << "the store asked somebody else";
    QTest::qWait(50);
    EXPECT_EQ(read.count, 1);
    EXPECT_EQ(written.count, 1);
}

TEST(KeychainSecretStore, StoresReadsAndRemovesAPassword) {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no D-Bus session bus: run the tests through scripts/test.sh";
    ModuleSecretStore store = keychain();
    const QString user = QStringLiteral("тест-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    DoneAnswer written;
    store.writePassword(user, QStringLiteral("пароль s3cret"), written.callback());
    EXPECT_EQ(written.count, 0) << "answered inside the call";
    ASSERT_TRUE(written.wait());
    ASSERT_TRUE(*written.value) << "the Secret Service did not take the password";
    ReadAnswer read;
    store.readPassword(user, read.callback());
    ASSERT_TRUE(read.wait());
    EXPECT_EQ(*read.value, QStringLiteral("пароль s3cret"));
    DoneAnswer removed;
    store.removePassword(user, removed.callback());
    ASSERT_TRUE(removed.wait());
    EXPECT_TRUE(*removed.value);
    ReadAnswer gone;
    store.readPassword(user, gone.callback());
    ASSERT_TRUE(gone.wait());
    EXPECT_EQ(*gone.value, std::nullopt);
}

TEST(KeychainSecretStore, WithoutItsModuleTheStoreIsUnavailableAndTheLogAndTheMemberHearWhyOnce) {
    QTemporaryDir dir;
    for (const QStringList& moduleFiles :
         test::brokenModuleInstallations(dir, ModuleOf<SecretStoreModule>::fileName())) {
        SCOPED_TRACE(moduleFiles.first().toStdString());
        QStringList warnings;
        test::FakeMessageBoxes boxes;
        {
            test::LoggedWarnings logged;
            ModuleSecretStore store(moduleFiles, &boxes, QStringLiteral("relquill-test"));
            ReadAnswer read;
            DoneAnswer written;
            DoneAnswer removed;
            // As a program's start asks: the answers come later, never inside the call.
            store.readPassword(QStringLiteral("member"), read.callback());
            store.writePassword(QStringLiteral("member"), QStringLiteral("secret"), written.callback());
            store.removePassword(QStringLiteral("member"), removed.callback());
            EXPECT_EQ(read.count + written.count + removed.count, 0) << "answered inside the call";
            EXPECT_TRUE(boxes.shown.empty()) << "the member is told in the middle of a call";
            ASSERT_TRUE(read.wait(5000) && written.wait(5000) && removed.wait(5000));
            QTest::qWait(10);
            EXPECT_EQ(read.count, 1);
            EXPECT_EQ(*read.value, std::nullopt);
            EXPECT_FALSE(*written.value);
            EXPECT_FALSE(*removed.value);
            warnings = logged.texts();
        }
        test::expectOneWarningWhy(warnings, QStringLiteral("no secret store"), moduleFiles,
                                  ModuleOf<SecretStoreModule>::fileName());
        test::expectOneMessageWhy(boxes, QStringLiteral("Пароль не сохраняется"));
    }
}
