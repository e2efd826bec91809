/*
 * Starts one or two composition roots within one process and checks where a release file named at
 * the start ends up. Roots given the same relay folder meet there: a later start with a file
 * passes it to the first and ends, while one without a file runs by itself. A spy on the opener's
 * fileFound signal shows that a root took the file. A hand-over needs the event loop, so its tests
 * wait with a time limit, whereas a first start reports its file before start() returns.
 */
#include "shell_fixture.h"

#include "generator/release_file_opener.h"

#include <QLockFile>
#include <QSignalSpy>
#include <QTest>

namespace relquill::test {
namespace {

TEST_F(ShellTest, FileOfAFirstStartGoesToTheOpener) {
    m_root = CompositionRoot::create(m_fakes.platform, m_folder.path(), {}, std::make_unique<FakeTrayIcon>(),
                                     relayFolder());
    ASSERT_TRUE(m_root);
    QSignalSpy found(&m_root->releaseFileOpener(), &ReleaseFileOpener::fileFound);
    const QString release = m_folder.filePath(QStringLiteral("a b.rql"));
    ASSERT_TRUE(m_root->start({release}));
    ASSERT_EQ(found.count(), 1);
    EXPECT_EQ(found[0][0].toString(), release);
    EXPECT_TRUE(window().isVisible());
}

TEST_F(ShellTest, SecondStartWithAFileHandsItOverAndEnds) {
    startProgram();
    QSignalSpy found(&m_root->releaseFileOpener(), &ReleaseFileOpener::fileFound);

    // The second root gets fakes of its own, so the check for an empty message box list below
    // speaks of that root alone.
    FakePlatform secondFakes;
    const QString release = m_folder.filePath(QStringLiteral("second start.rql"));
    auto second = CompositionRoot::create(secondFakes.platform, m_folder.path(), {},
                                          std::make_unique<FakeTrayIcon>(), relayFolder());
    ASSERT_TRUE(second);
    bool endHandlerRan = false;
    second->setEndHandler([&] { endHandlerRan = true; });
    // The hand-over runs in the event loop: the start returns before it ends.
    EXPECT_TRUE(second->start({release}));
    EXPECT_FALSE(second->hasEnded());
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->hasEnded(); }, 5000));
    EXPECT_TRUE(endHandlerRan);
    EXPECT_FALSE(second->mainWindow().isVisible()) << "the second start shows no window";
    EXPECT_TRUE(secondFakes.messageBoxes.shown.empty()) << "no exit question";
    second.reset();

    ASSERT_TRUE(found.wait(5000));
    EXPECT_EQ(found[0][0].toString(), release);
    EXPECT_FALSE(m_root->hasEnded());
}

TEST_F(ShellTest, AFileNobodyTakesOpensInTheStartThatWasHandingItOver) {
    // A program holds the channel's lock but never listens (hung, or its channel is gone).
    QLockFile held(QDir(relayFolder()).filePath(QStringLiteral("relquill-myapp.lock")));
    // Constructing a QLockFile creates nothing on disk. The folder has to exist by the time
    // tryLock() makes the file in it.
    ASSERT_TRUE(QDir().mkpath(relayFolder()));
    ASSERT_TRUE(held.tryLock(0));
    m_root = CompositionRoot::create(m_fakes.platform, m_folder.path(), {}, std::make_unique<FakeTrayIcon>(),
                                     relayFolder());
    ASSERT_TRUE(m_root);
    QSignalSpy found(&m_root->releaseFileOpener(), &ReleaseFileOpener::fileFound);
    bool running = false;
    const QString release = m_folder.filePath(QStringLiteral("nobody takes it.rql"));
    // start() returns true while the hand-over is still being tried, so the callback, not the
    // return value, marks the moment this root runs as a program of its own.
    EXPECT_TRUE(m_root->start({release}, [&] { running = true; }));
    EXPECT_FALSE(window().isVisible()) << "no window while the file may still go elsewhere";
    ASSERT_TRUE(QTest::qWaitFor([&] { return running; }, 10000));
    EXPECT_FALSE(m_root->hasEnded());
    EXPECT_TRUE(window().isVisible());
    ASSERT_EQ(found.count(), 1);
    EXPECT_EQ(found[0][0].toString(), release);
}

TEST_F(ShellTest, SecondStartWithoutAFileRunsOnItsOwn) {
    startProgram();
    FakePlatform secondFakes;
    auto second = CompositionRoot::create(secondFakes.platform, m_folder.path(), {},
                                          std::make_unique<FakeTrayIcon>(), relayFolder());
    ASSERT_TRUE(second);
    // With no file there is nothing to hand over, so the window is expected as soon as start()
    // returns, without a wait.
    EXPECT_TRUE(second->start({}));
    EXPECT_FALSE(second->hasEnded());
    EXPECT_TRUE(second->mainWindow().isVisible());
}

} // namespace
} // namespace relquill::test
