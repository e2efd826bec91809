#pragma once

// Runs the built relquill-cli as a member would, for the command-line tests.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QStringList>

namespace relquill::test {

struct CliRun {
    int status = -1; // -1 when the program did not end normally
    QByteArray out;
    QByteArray err;
};

// `input` goes to its standard input, which is then closed.
inline CliRun runCli(const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    process.start(QStringLiteral(RELQUILL_APP_DIR "/relquill-cli"), arguments);
    EXPECT_TRUE(process.waitForStarted(10000));
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace relquill::test
