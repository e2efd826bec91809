/*
 * Checks that opening a release file raises two signals, sectionFound with the section read from
 * the file and then fileFound with its path. openPath() drops names that do not match the .rql
 * mask, while open() passes on whatever name was chosen in the dialog. A file that cannot be read
 * still raises both, with an empty section. The fixture records the signals in one list, so their
 * order is tested too; the last test runs the real Qt dialog in place of the fake.
 */
#include "generator/release_file_opener.h"
#include "platform/qt_desktop_services.h"
#include "support/fake_platform.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

using namespace relquill;
using relquill::test::FakePlatform;

namespace {

class ReleaseFileOpenerTest : public ::testing::Test {
protected:
    QString put(const QString& name, const QByteArray& bytes) {
        const QString path = test::writeTestFile(m_dir.filePath(name), bytes);
        EXPECT_FALSE(path.isEmpty());
        return path;
    }
    // The events in the order they came: "section:<name>" and "file:<path>".
    QStringList events() const { return m_events; }

    QTemporaryDir m_dir;
    FakePlatform m_platform;
    // Built from m_platform's dialogs, so it has to stay declared after m_platform.
    ReleaseFileOpener m_opener{m_platform.fileDialogs};
    QStringList m_events;

    // Lambdas connected without a receiver object run directly inside the emit, so the list is
    // complete when openPath() or open() returns and no event loop is needed.
    void SetUp() override {
        QObject::connect(&m_opener, &ReleaseFileOpener::sectionFound,
                         [this](const QString& name) { m_events << "section:" + name; });
        QObject::connect(&m_opener, &ReleaseFileOpener::fileFound,
                         [this](const QString& path) { m_events << "file:" + path; });
    }
};

} // namespace

TEST_F(ReleaseFileOpenerTest, OpenPathRaisesTheSectionThenTheFile) {
    // The hex is Фильмы in windows-1251 bytes, D4 for Ф through FB for ы; neither its small
    // letters nor the capital extension matter.
    const QString path = put("Фильм.RQL", "[main]\r\nType=d4e8ebfcecfb\r\n[Values]\r\n");
    m_opener.openPath(path);
    EXPECT_EQ(events(), (QStringList{"section:Фильмы", "file:" + path}));
}

TEST_F(ReleaseFileOpenerTest, OpenPathIgnoresNamesOutsideTheMask) {
    // A valid release goes into these files, so the name alone can be what turns them away.
    const QByteArray release = "[main]\r\nType=41\r\n";
    const QString names[] = {"x.rqlx", "noextension", "x.rql.bak", "rql"};
    for (const QString& name : names)
        m_opener.openPath(put(name, release));
    m_opener.openPath(QString());
    QDir(m_dir.path()).mkpath("dir.rql");
    m_opener.openPath(m_dir.filePath("dir.rql/inner"));
    EXPECT_TRUE(events().isEmpty()) << events().join(' ').toStdString();

    m_opener.openPath(put("a.Rql", release));
    m_opener.openPath(put(".rql", release));
    EXPECT_EQ(events().size(), 4);
}

TEST_F(ReleaseFileOpenerTest, UnreadableFilesStillOpenAnEmptyForm) {
    // The form then finds no section and loads nothing; the opener just must not fail.
    const QString paths[] = {
        put("nomain.rql", "[Values]\r\ntitle=61\r\n"),
        put("garbage.rql", QByteArray(4096, '\xFF') + "\0\0[main\r\n=\r\n"),
        m_dir.filePath("missing.rql"),
        m_dir.path() + "/",
    };
    for (const QString& path : paths)
        m_opener.openPath(path);
    const QString missing = m_dir.filePath("missing.rql");
    // The last path ends in a slash and so has no file name to match the mask; it raises nothing,
    // and the expected list has three pairs for four paths.
    EXPECT_EQ(events(), (QStringList{"section:", "file:" + paths[0], "section:", "file:" + paths[1],
                                     "section:", "file:" + missing}));
}

TEST_F(ReleaseFileOpenerTest, OpenAsksForAFileAndOpensWhateverWasChosen) {
    m_opener.open(); // cancelled
    EXPECT_TRUE(events().isEmpty());
    ASSERT_EQ(m_platform.fileDialogs.calls.size(), 1u);
    const auto& call = m_platform.fileDialogs.calls[0];
    EXPECT_EQ(call.title, QString("Открыть файл"));
    EXPECT_EQ(call.folder, QDir::currentPath());
    EXPECT_FALSE(call.save);
    EXPECT_TRUE(call.filter.startsWith("Файл релиза relquill (*.rql);;Все файлы ("));

    // Through "All files" any name can be chosen, and a typed name need not exist.
    const QString other = put("release.txt", "[main]\r\nType=41\r\n");
    m_platform.fileDialogs.setNextPath(other);
    m_opener.open();
    m_platform.fileDialogs.setNextPath(m_dir.filePath("typed.rql"));
    m_opener.open();
    EXPECT_EQ(events(),
              (QStringList{"section:A", "file:" + other, "section:", "file:" + m_dir.filePath("typed.rql")}));
}

TEST_F(ReleaseFileOpenerTest, ARelativePathStillNamesTheSameFileAfterTheFormMovesTheCurrentFolder) {
    QTemporaryDir elsewhere;
    const QString path = put("rel.rql", "[main]\r\nType=42\r\n");
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    // Building the Release form for the section moves the current folder to the program folder.
    QObject::connect(&m_opener, &ReleaseFileOpener::sectionFound,
                     [&](const QString&) { QDir::setCurrent(elsewhere.path()); });
    // The path has to be made absolute before sectionFound goes out. The handler above moves the
    // current folder during that signal, and rel.rql resolved afterwards would name a file in
    // elsewhere.
    m_opener.openPath("rel.rql");
    // Put back before the temporary folders are deleted, so later tests do not run in a folder
    // that is gone.
    QDir::setCurrent(before);
    EXPECT_EQ(events(), (QStringList{"section:B", "file:" + path}));
}

// The desktop's own open dialog takes a typed name of a file that does not exist yet; the opener then
// raises an empty section (the new form shows no fields) and the typed path.
TEST_F(ReleaseFileOpenerTest, TheRealOpenDialogAcceptsATypedNameOfAMissingFile) {
    QtFileDialogs dialogs;
    ReleaseFileOpener opener{dialogs};
    QStringList seen;
    QObject::connect(&opener, &ReleaseFileOpener::sectionFound,
                     [&](const QString& name) { seen << "section:" + name; });
    QObject::connect(&opener, &ReleaseFileOpener::fileFound,
                     [&](const QString& path) { seen << "file:" + path; });
    const QString typed = QDir(m_dir.path()).absoluteFilePath(QStringLiteral("новый релиз.rql"));
    ASSERT_FALSE(QFile::exists(typed));

    QString title;
    // open() blocks in the dialog's own event loop, so this has to be queued beforehand; the zero
    // timer fires once that loop runs.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        const bool takesAnyName = dialog->fileMode() == QFileDialog::AnyFile;
        EXPECT_TRUE(takesAnyName) << "the dialog would answer a missing file with a message box";
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        if (!takesAnyName) {
            dialog->reject();
            return;
        }
        dialog->selectFile(typed);
        static_cast<QDialog*>(dialog)->accept(); // public on QDialog, QFileDialog's own check runs
        // If the dialog refused the name it is still open; rejecting it lets open() return instead
        // of hanging the test.
        if (dialog->isVisible())
            dialog->reject();
    });
    opener.open();
    EXPECT_EQ(title, QStringLiteral("Открыть файл"));
    EXPECT_EQ(seen, (QStringList{"section:", "file:" + typed}));
    EXPECT_FALSE(QFile::exists(typed)) << "opening creates nothing";
}
