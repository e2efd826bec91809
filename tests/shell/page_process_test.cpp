// The web engine in a process of its own (page_probe), started as the program starts it: as root it
// must come up without its sandbox instead of ending the program, and the death of its page process
// is told to the member while the program lives on.
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

struct ProbeRun {
    int exitCode = -1;
    QStringList lines; // what it reported
    QString log;       // its standard error
};

ProbeRun runProbe(const QProcessEnvironment& env, const QStringList& arguments = {}) {
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(PAGE_PROBE),
                QStringList{QStringLiteral(RELQUILL_WEBENGINE_MODULE)} + arguments);
    EXPECT_TRUE(probe.waitForStarted(10000));
    EXPECT_TRUE(probe.waitForFinished(90000)) << "the probe hangs";
    ProbeRun run;
    run.exitCode = probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1;
    run.lines = QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    run.log = QString::fromUtf8(probe.readAllStandardError());
    return run;
}

QProcessEnvironment probeEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
    env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    return env;
}

TEST(PageProcess, AsRootTheEngineStartsWithoutItsSandboxAndTheLogSaysSoOnce) {
    if (::getuid() != 0)
        GTEST_SKIP() << "runs only as root; for anyone else the engine keeps its sandbox";
    const ProbeRun run = runProbe(probeEnvironment());
    EXPECT_EQ(run.exitCode, 0) << run.log.toStdString();
    EXPECT_EQ(run.lines, QStringList{QStringLiteral("loaded")}) << run.log.toStdString();
    EXPECT_EQ(run.log.count(QStringLiteral("without its sandbox")), 1) << run.log.toStdString();
}

TEST(PageProcess, ADeadPageProcessIsToldAndTheNextPageShows) {
    QProcessEnvironment env = probeEnvironment();
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1")); // as root or not
    const ProbeRun run = runProbe(env, {QStringLiteral("--kill-renderer")});
    EXPECT_EQ(run.exitCode, 0) << run.log.toStdString();
    ASSERT_EQ(run.lines.size(), 4) << run.lines.join('\n').toStdString() << run.log.toStdString();
    EXPECT_EQ(run.lines[0], QStringLiteral("loaded"));
    EXPECT_EQ(run.lines[1], QStringLiteral("render process ended"));
    EXPECT_TRUE(run.lines[2].startsWith(QStringLiteral("message:Процесс веб-движка")))
        << run.lines[2].toStdString();
    EXPECT_EQ(run.lines[3], QStringLiteral("loaded"));
    EXPECT_FALSE(run.log.contains(QStringLiteral("without its sandbox")))
        << "the switch was on already: nothing to say";
}

} // namespace
