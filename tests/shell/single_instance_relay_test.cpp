/*
 * Runs the single-instance relay mostly as real processes, since its job is to settle which of
 * several starts owns a folder. Each test has its own temporary folder, so its processes meet only
 * each other. The helper program reports what happens as lines on its output, and the tests read
 * them in order, which also checks the order of events. The last test instead builds the relay in
 * this process and writes raw bytes to its local socket.
 */
#include "shell/single_instance_relay.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace relquill;

namespace {

class Probe {
public:
    Probe(const QString& folder, const QStringList& arguments) {
        m_process.setProgram(QStringLiteral(RELAY_PROBE));
        m_process.setArguments(QStringList{folder} + arguments);
        m_process.start();
    }
    // Kills a probe that still runs, so that neither an owner that stays up nor a failed assertion
    // leaves a process behind.
    ~Probe() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // The next line the probe prints (waits up to 10 s).
    QString nextLine() {
        // One wake-up may bring half a line or several, so buffered lines are used first and the
        // wait goes on until a line is complete.
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000))
                return QStringLiteral("<nothing>");
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
};

} // namespace

TEST(SingleInstanceRelay, ASecondStartHandsItsFileToTheFirstAndEnds) {
    QTemporaryDir dir;
    const QString path = QStringLiteral("/home/member/релизы/my release.rql");
    Probe first(dir.path(), {QStringLiteral("/first.rql")});
    EXPECT_EQ(first.nextLine(), QStringLiteral("file:/first.rql")); // opens while starting
    EXPECT_EQ(first.nextLine(), QStringLiteral("owner"));

    Probe second(dir.path(), {path});
    EXPECT_EQ(second.nextLine(), QStringLiteral("handed-over"));
    ASSERT_TRUE(second.process().waitForFinished(10000));
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_EQ(first.nextLine(), QStringLiteral("file:") + path);

    // A relative path is made whole by the start that knows its folder.
    Probe relative(dir.path(), {QStringLiteral("rel.rql")});
    EXPECT_EQ(relative.nextLine(), QStringLiteral("handed-over"));
    EXPECT_EQ(first.nextLine(),
              QStringLiteral("file:") + QDir::current().absoluteFilePath(QStringLiteral("rel.rql")));

    // Without an argument the second start is an independent program.
    Probe third(dir.path(), {});
    EXPECT_EQ(third.nextLine(), QStringLiteral("independent"));
    EXPECT_EQ(third.process().state(), QProcess::Running);
}

TEST(SingleInstanceRelay, ALeftoverLockAndSocketOfACrashedRunDoNotBlockAStart) {
    QTemporaryDir dir;
    {
        Probe crashed(dir.path(), {});
        ASSERT_EQ(crashed.nextLine(), QStringLiteral("owner"));
        crashed.process().kill(); // no clean-up: lock file and socket stay behind
        crashed.process().waitForFinished();
    }
    Probe next(dir.path(), {QStringLiteral("a.rql")});
    // The owner's own file is reported as given, "a.rql", while a handed-over one arrives as an
    // absolute path.
    EXPECT_EQ(next.nextLine(), QStringLiteral("file:a.rql"));
    EXPECT_EQ(next.nextLine(), QStringLiteral("owner"));
}

TEST(SingleInstanceRelay, MessagesArriveWholeInOrderAndOversizedOnesAreDropped) {
    QTemporaryDir dir;
    SingleInstanceRelay relay(dir.path());
    relay.start({});
    ASSERT_TRUE(relay.isOwner());
    QSignalSpy files(&relay, &SingleInstanceRelay::file);
    // One connection carries one message. A failed ASSERT leaves only this lambda, not the test.
    const auto send = [&](const QByteArray& bytes) {
        QLocalSocket socket;
        socket.connectToServer(QDir(dir.path()).filePath(QStringLiteral("relquill-myapp")));
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(bytes);
        socket.waitForBytesWritten(5000);
        socket.disconnectFromServer();
    };
    // Both sides of the limit: exactly the maximum passes, one byte more is dropped, and so is an
    // empty message. Of four sent, two arrive.
    send(QByteArray(SingleInstanceRelay::kMaxMessageBytes, 'a'));
    send(QByteArray(SingleInstanceRelay::kMaxMessageBytes + 1, 'b'));
    send(QByteArray());
    send(QStringLiteral("c:/путь с пробелами.rql").toUtf8());
    // At most 100 waits of 50 ms, about 5 s.
    for (int i = 0; i < 100 && files.size() < 2; ++i)
        files.wait(50);
    QTest::qWait(200); // room for a wrong extra message
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files.at(0).at(0).toString().size(), SingleInstanceRelay::kMaxMessageBytes);
    EXPECT_EQ(files.at(1).at(0).toString(), QStringLiteral("c:/путь с пробелами.rql"));
}
