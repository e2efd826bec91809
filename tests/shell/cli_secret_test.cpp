// relquill-cli torrent without --announce takes the address that "Настройки торрента" stored, from the
// real Secret Service of the test session, through the program's keychain module.
#include "platform/module_secret_store.h"
#include "torrent/announce_address.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace relquill;

namespace {

// Stores (or with "" removes) the announce address under relquill's own service, and waits for it.
bool storeAnnounce(const QString& address) {
    ModuleSecretStore store({QStringLiteral(RELQUILL_KEYCHAIN_MODULE)});
    // Empty means that no answer has come yet, which keeps waiting apart from an answer of false.
    std::optional<bool> done;
    const auto answer = [&](bool ok) { done = ok; };
    if (address.isEmpty())
        store.removePassword(QString::fromUtf8(kAnnounceSecretKey), answer);
    else
        store.writePassword(QString::fromUtf8(kAnnounceSecretKey), address, answer);
    // The wait runs the event loop for up to 10 seconds, so the answer can arrive. A timeout and a
    // refusal both return false, and && keeps *done from being read while it is empty.
    return QTest::qWaitFor([&] { return done.has_value(); }, 10000) && *done;
}

struct Made {
    // Stays -1 if the program does not finish within the 60 seconds that runCli allows, so the
    // checks for status 0 fail.
    int status = -1;
    QByteArray torrent;
    QByteArray errors;
};

Made runCli(const QTemporaryDir& folder, const QString& output) {
    QProcess cli;
    cli.start(QStringLiteral(RELQUILL_CLI),
              {QStringLiteral("--root"), folder.path(), QStringLiteral("torrent"),
               folder.filePath(QStringLiteral("данные.bin")), QStringLiteral("-o"), folder.filePath(output)});
    Made made;
    if (!cli.waitForFinished(60000))
        return made;
    made.status = cli.exitCode();
    made.errors = cli.readAllStandardError();
    QFile file(folder.filePath(output));
    // A missing output file leaves torrent empty. That alone would satisfy the later check that
    // "announce" is absent, so the exit status is checked as well.
    if (file.open(QIODevice::ReadOnly))
        made.torrent = file.readAll();
    return made;
}

TEST(CliSecret, TorrentWithoutAnnounceTakesTheStoredAddress) {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no D-Bus session bus: run the tests through scripts/test.sh";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile data(folder.filePath(QStringLiteral("данные.bin")));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.write(QByteArray(100000, 'x'));
    data.close();

    const QString address = QStringLiteral("https://tracker.example/announce?key=секрет42");
    ASSERT_TRUE(storeAnnounce(address)) << "the Secret Service did not take the address";
    const Made stored = runCli(folder, QStringLiteral("stored.torrent"));
    EXPECT_EQ(stored.status, 0) << stored.errors.toStdString();
    const QByteArray bytes = address.toUtf8();
    // A torrent file is bencoded: each string follows its length in bytes. This address has 45
    // characters but 51 bytes in UTF-8, because its six Cyrillic letters take two each, so the
    // length must come from the encoded form.
    EXPECT_TRUE(stored.torrent.contains("8:announce" + QByteArray::number(bytes.size()) + ":" + bytes));
    EXPECT_FALSE(stored.errors.contains(bytes)) << "the address is never repeated";

    ASSERT_TRUE(storeAnnounce({}));
    const Made none = runCli(folder, QStringLiteral("none.torrent"));
    EXPECT_EQ(none.status, 0) << none.errors.toStdString();
    // The bare word is searched for, so an announce-list key would fail the test too.
    EXPECT_FALSE(none.torrent.contains("announce"));
    EXPECT_TRUE(QString::fromUtf8(none.errors).contains(QStringLiteral("адрес анонса не дан и не сохранён")));
}

} // namespace
