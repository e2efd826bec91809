// A recovery folder that someone else had a hand in: a program folder may be shared or handed over, so
// links, pipes and oversized files may stand where the program keeps its records. Real links in a
// temporary folder.
#include "core/recovery_record.h"
#include "shell/recovery_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace relquill {
namespace {

// The title is the first pair in the values, and the first test reads it back with
// values.at(0).second, so it has to stay first.
RecoveryRecord formRecord(const std::string& title) {
    RecoveryRecord record;
    record.section = "Films";
    record.values = {{"title", title}};
    return record;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // QFile does not create missing folders, so a path such as "run-1-1/form-0001.rqr" needs
    // run-1-1 made beforehand.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// The bytes come from the program's own serializer, so when such a record is passed over, the
// cause is where it stands and not what it holds.
void writeRecord(const QString& path, const std::string& title) {
    writeFile(path, QByteArray::fromStdString(serializeRecovery(formRecord(title))));
}

void link(const QString& target, const QString& at) {
    QDir().mkpath(QFileInfo(at).path());
    ASSERT_TRUE(QFile::link(target, at)) << at.toStdString();
}

// Every entry under a folder, links not followed: what a link points at, what a file holds.
std::map<std::string, std::string> snapshot(const QString& folder) {
    std::map<std::string, std::string> entries;
    // QDir::System brings pipes and dangling links into the listing, and Hidden the names that
    // start with a dot.
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // Keys are relative paths, so two snapshots of one folder can be compared with ==, and an
        // added, missing or changed entry makes them differ.
        std::string& what = entries[QDir(folder).relativeFilePath(info.filePath()).toStdString()];
        // The link question comes first because isFile() on a link answers for its target: a link
        // to a file would otherwise be noted down as that file's contents.
        if (info.isSymLink()) {
            what = "link to " + info.symLinkTarget().toStdString();
        } else if (info.isFile()) {
            QFile file(info.filePath());
            what = file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
        } else {
            what = "folder";
        }
    }
    return entries;
}

class RecoveryPlantedTest : public ::testing::Test {
public: // for the cases' lambdas
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Someone's folder outside: a precious file, and things that look like the program's own.
        writeFile(outside(QStringLiteral("precious.txt")), "precious");
        // Bait for a link that stands for a run folder: followed, run-9-9 would hold a readable
        // record titled "outside".
        writeRecord(outside(QStringLiteral("form-0001.rqr")), "outside");
        // Bait one level deeper, for a link that stands for the recovery folder itself: followed,
        // it would show a run folder with a record in it.
        writeRecord(outside(QStringLiteral("run-5-5/form-0001.rqr")), "outside");
    }
    QString recovery(const QString& name = {}) const { return within(QStringLiteral("recovery"), name); }
    QString outside(const QString& name = {}) const { return within(QStringLiteral("outside"), name); }
    QString within(const QString& folder, const QString& name) const {
        return m_dir.filePath(name.isEmpty() ? folder : folder + QLatin1Char('/') + name);
    }
    QTemporaryDir m_dir;
};

TEST_F(RecoveryPlantedTest, NothingIsTakenOrRemovedThroughALinkOrFromAPipe) {
    struct Case {
        const char* name;
        std::function<void(RecoveryPlantedTest&)> plant;
        std::vector<std::string> titles; // the records offered
        const char* note;                // a part of one of the notes
    };
    const Case cases[] = {
        {"a run folder that is a link",
         [](RecoveryPlantedTest& t) { link(t.outside(), t.recovery(QStringLiteral("run-9-9"))); },
         {},
         "run-9-9: not a real folder"},
        {"the recovery folder itself is a link",
         [](RecoveryPlantedTest& t) { link(t.outside(), t.recovery()); },
         {},
         "recovery: not a real folder"},
        {"a record that is a link",
         [](RecoveryPlantedTest& t) {
             // A good record beside the link shows that one refused entry does not cost the rest
             // of its run folder.
             writeRecord(t.recovery(QStringLiteral("run-1-1/form-0001.rqr")), "own");
             link(t.outside(QStringLiteral("form-0001.rqr")),
                  t.recovery(QStringLiteral("run-1-1/form-0002.rqr")));
         },
         {"own"},
         "form-0002.rqr: not a real file"},
        {"a record that is a pipe",
         [](RecoveryPlantedTest& t) {
             // This write also creates run-1-1, which mkfifo needs. The pipe has the lower number,
             // so the good record is the later of the two by name.
             writeRecord(t.recovery(QStringLiteral("run-1-1/form-0002.rqr")), "own");
             // Opening a pipe for reading normally waits for a writer, so code that opened it
             // before checking its kind would hang here.
             ASSERT_EQ(
                 ::mkfifo(QFile::encodeName(t.recovery(QStringLiteral("run-1-1/form-0001.rqr"))).constData(),
                          0600),
                 0);
         },
         {"own"},
         "form-0001.rqr: not a real file"},
        {"a run folder's lock that is a link",
         [](RecoveryPlantedTest& t) {
             writeRecord(t.recovery(QStringLiteral("run-1-1/form-0001.rqr")), "own");
             // The run's own record is well formed, yet no title is expected: a lock that cannot
             // be relied on keeps the whole run folder from being claimed.
             link(t.outside(QStringLiteral("precious.txt")), t.recovery(QStringLiteral("run-1-1.lock")));
         },
         {},
         "run-1-1: its lock is not a real file"},
        {"the folder for damaged records is a link",
         [](RecoveryPlantedTest& t) {
             // Contents that do not parse would normally be moved to "damaged". With that name
             // linked to the outside folder, the move would add a file there, and the snapshot
             // would show it.
             writeFile(t.recovery(QStringLiteral("run-1-1/form-0001.rqr")), "garbage");
             link(t.outside(), t.recovery(QStringLiteral("damaged")));
         },
         {},
         "form-0001.rqr: skipped, not a recovery file of this version (not kept: not a real folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(recovery()); // a link to outside goes first: removing the folder would follow it
        // Links inside the tree are removed as links, their targets untouched, so the outside
        // folder serves every round.
        QDir(recovery()).removeRecursively();
        c.plant(*this);
        // Taken after planting, so only what the recovery code does can make a difference.
        const auto before = snapshot(outside());

        RecoveryFolder folder(recovery());
        const RecoveryFolder::Found found = folder.claimLeftBehind();
        std::vector<std::string> titles;
        for (const RecoveryFolder::Left& left : found.records)
            titles.push_back(left.record.values.at(0).second);
        EXPECT_EQ(titles, c.titles);
        EXPECT_TRUE(found.notes.join(QLatin1Char('\n')).contains(QString::fromUtf8(c.note)))
            << found.notes.join(QLatin1Char('\n')).toStdString();
        folder.releaseClaimed();
        // Waiting comes before the second snapshot, so that work still queued by the release
        // cannot slip past the comparison.
        folder.waitForDone();
        EXPECT_EQ(snapshot(outside()), before) << "nothing outside is read, moved or removed";
    }
}

TEST_F(RecoveryPlantedTest, ALinkInThePlaceOfTheProgramsOwnFolderIsNotWrittenThrough) {
    RecoveryFolder folder(recovery());
    // ownFolder() already gives the path while nothing is on disk, which leaves the name free for
    // the link.
    link(outside(), folder.ownFolder()); // the name a start will use, guessed
    const auto before = snapshot(outside());
    folder.write(QStringLiteral("form-0001.rqr"), formRecord("mine"));
    folder.waitForDone();
    // Written through the link, "mine" would replace the "outside" record of the same name,
    // form-0001.rqr.
    EXPECT_EQ(snapshot(outside()), before);
    folder.removeAll();
    EXPECT_EQ(snapshot(outside()), before);
    EXPECT_TRUE(QFileInfo(folder.ownFolder()).isSymLink()) << "not the program's: left alone";
}

TEST_F(RecoveryPlantedTest, ARecordTooLargeIsSkippedWithTheReasonAndKeptAside) {
    writeRecord(recovery(QStringLiteral("run-1-1/form-0001.rqr")), "small");
    QFile large(recovery(QStringLiteral("run-1-1/form-0002.rqr")));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    // One byte past the limit, reached without writing any data. The expected note speaks of size,
    // not of a damaged format.
    ASSERT_TRUE(large.resize(RecoveryFolder::kLargestRecord + 1));
    large.close();

    RecoveryFolder folder(recovery());
    const RecoveryFolder::Found found = folder.claimLeftBehind();
    ASSERT_EQ(found.records.size(), 1u);
    ASSERT_EQ(found.notes.size(), 1);
    EXPECT_TRUE(found.notes[0].contains(QStringLiteral("form-0002.rqr: skipped, too large")))
        << found.notes[0].toStdString();
    folder.releaseClaimed();
    folder.waitForDone();
    // The name kept is the run folder's joined to the file's, run-1-1 and form-0002.rqr, so equal
    // file names from different runs stay apart. The size shows that nothing was cut off.
    EXPECT_EQ(QFileInfo(recovery(QStringLiteral("damaged/run-1-1-form-0002.rqr"))).size(),
              RecoveryFolder::kLargestRecord + 1);
}

} // namespace
} // namespace relquill
