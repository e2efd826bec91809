#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The real program in a copy of the program folder keeps running after start-up.
TEST(ProgramSmoke, RelquillStartsAndKeepsRunning) {
    const QString appDir = QStringLiteral(RELQUILL_APP_DIR);
    const QString program = QDir(appDir).filePath(QStringLiteral("relquill"));
    ASSERT_TRUE(QFile::exists(program)) << program.toStdString();

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString copy = folder.filePath(QStringLiteral("relquill"));
    ASSERT_TRUE(QFile::copy(program, copy));

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder.path());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(copy, {});
    ASSERT_TRUE(process.waitForStarted(10000));
    // Still running after a moment: a start-up crash or an early exit ends it before this returns.
    EXPECT_FALSE(process.waitForFinished(2000)) << "exit code " << process.exitCode();
    EXPECT_EQ(process.state(), QProcess::Running);
    process.kill();
    process.waitForFinished(10000);
}

} // namespace
