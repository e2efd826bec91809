#include "shell_fixture.h"

#include "generator/release_file_opener.h"

#include <QSignalSpy>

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

    FakePlatform secondFakes;
    const QString release = m_folder.filePath(QStringLiteral("second start.rql"));
    auto second = CompositionRoot::create(secondFakes.platform, m_folder.path(), {},
                                          std::make_unique<FakeTrayIcon>(), relayFolder());
    ASSERT_TRUE(second);
    bool endHandlerRan = false;
    second->setEndHandler([&] { endHandlerRan = true; });
    EXPECT_FALSE(second->start({release}));
    EXPECT_TRUE(second->hasEnded());
    EXPECT_TRUE(endHandlerRan);
    EXPECT_FALSE(second->mainWindow().isVisible()) << "the second start shows no window";
    EXPECT_TRUE(secondFakes.messageBoxes.shown.empty()) << "no exit question";
    second.reset();

    ASSERT_TRUE(found.wait(5000));
    EXPECT_EQ(found[0][0].toString(), release);
    EXPECT_FALSE(m_root->hasEnded());
}

TEST_F(ShellTest, SecondStartWithoutAFileRunsOnItsOwn) {
    startProgram();
    FakePlatform secondFakes;
    auto second = CompositionRoot::create(secondFakes.platform, m_folder.path(), {},
                                          std::make_unique<FakeTrayIcon>(), relayFolder());
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->start({}));
    EXPECT_FALSE(second->hasEnded());
    EXPECT_TRUE(second->mainWindow().isVisible());
}

} // namespace
} // namespace relquill::test
