/*
 * Checks how ReleaseSaver turns a release form into a file on disk and how ReleaseFileOpener reads
 * it back. The fixture joins a saver to a temporary folder, a set of named values and a fake
 * platform whose dialog paths and answers are queued before a call; with no path queued, the
 * dialog counts as cancelled. A save goes from the dialog through the overwrite question to
 * reading the fields, and the tests compare the returned path, the bytes on disk and the recorded
 * calls. Savers and opener share the named values, so an earlier save or open can change where the
 * next dialog starts.
 */
#include "core/file_io.h"
#include "core/named_values.h"
#include "core/release_extras.h"
#include "core/release_values.h"
#include "generator/release_file.h"
#include "generator/release_file_opener.h"
#include "generator/release_saver.h"
#include "support/fake_platform.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <string>
#include <utility>
#include <vector>

using namespace relquill;
using relquill::test::FakePlatform;

namespace {

// A Release form as saving sees it: field i is read through the named value `index`.
class FakeRelease : public ReleaseValues {
public:
    // The named values are held by reference and must outlive the release; the section and the
    // fields become its own.
    FakeRelease(const NamedValues& named, std::string section,
                std::vector<std::pair<std::string, std::string>> fields)
        : m_named(named)
        , m_section(std::move(section))
        , m_fields(std::move(fields)) {}
    // The order here is the numbering that fieldValue() uses: the identifier at position i belongs
    // to the value read while `index` is i.
    std::vector<std::string> fieldIdentifiers() const override {
        std::vector<std::string> out;
        for (const auto& field : m_fields)
            out.push_back(field.first);
        return out;
    }
    // The caller picks the field by setting `index` first. A number below zero or past the last
    // field gives an empty string, and such a read is still counted.
    std::string fieldValue() const override {
        const long long i = m_named.number("index");
        ++reads;
        if (i < 0 || i >= static_cast<long long>(m_fields.size()))
            return {};
        return m_fields[static_cast<std::size_t>(i)].second;
    }
    std::string templatePath() const override { return {}; }
    std::string titleMask() const override { return mask; }
    std::string newTopicAddress() const override { return {}; }
    std::string sectionName() const override { return m_section; }
    // Counts fieldValue() calls, so a test can tell whether the saver read each field once or did
    // not read at all. It is mutable because fieldValue() is const.
    mutable int reads = 0;
    std::string mask; // the section's title mask

private:
    const NamedValues& m_named;
    std::string m_section;
    std::vector<std::pair<std::string, std::string>> m_fields;
};

QByteArray contents(const QString& path) {
    return test::readTestFile(path);
}

// ASSERT_FALSE needs a void function. A failure leaves only this helper, not the calling test,
// which goes on with the file missing.
void put(const QString& path, const QByteArray& bytes) {
    ASSERT_FALSE(test::writeTestFile(path, bytes).isEmpty());
}

class ReleaseSaverTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Hidden entries are listed too, so a temporary file left behind by a write would show up in
    // the comparison.
    QStringList entries() const {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    // Counts every message box shown, not just yes/no questions, so zero also means that no error
    // box appeared.
    std::size_t questions() const { return m_platform.messageBoxes.shown.size(); }

    QTemporaryDir m_dir;
    // Declared before m_saver and m_release, which are built from it; members are created in this
    // order and destroyed in reverse.
    NamedValues m_named;
    FakePlatform m_platform;
    ReleaseSaver m_saver{m_named, m_platform.fileDialogs, m_platform.messageBoxes};
    // The three values cover plain text, a line break and an empty string, which must still get a
    // line in the file.
    FakeRelease m_release{m_named, "Фильмы", {{"title", "abc"}, {"descr", "a\r\nb"}, {"empty", ""}}};
};

// The file m_release must produce. The section name and the values are written as hex, two digits
// a byte: "Фильмы" in Windows-1251 is D4 E8 EB FC EC FB, and "a\r\nb" is 61 0D 0A 62. The hex
// keeps line breaks inside a value from splitting its line.
const QByteArray kExpected = "[main]\r\nType=D4E8EBFCECFB\r\n[Values]\r\n"
                             "title=616263\r\ndescr=610D0A62\r\nempty=\r\n";

} // namespace

TEST_F(ReleaseSaverTest, AsksForAPathAndWritesEveryFieldThroughIndex) {
    m_platform.fileDialogs.setNextPath(path("new.rql"));
    EXPECT_EQ(m_saver.save(m_release), path("new.rql"));
    EXPECT_EQ(contents(path("new.rql")), kExpected) << "exact bytes";
    // One read for each of the three fields, so no value is fetched twice.
    EXPECT_EQ(m_release.reads, 3);
    EXPECT_EQ(questions(), 0u) << "a new file needs no question";
    ASSERT_EQ(m_platform.fileDialogs.calls.size(), 1u);
    const auto& call = m_platform.fileDialogs.calls[0];
    EXPECT_EQ(call.title, QString("Сохранить как"));
    // m_release has an empty title mask and nothing was saved before, so the dialog gets the bare
    // current folder without a file name.
    EXPECT_EQ(call.folder, QDir::currentPath());
    EXPECT_TRUE(call.save);
    EXPECT_TRUE(call.filter.startsWith("Файл релиза relquill (*.rql);;Все файлы ("));
}

TEST_F(ReleaseSaverTest, ATypedNameWithoutAnEndingGetsRql) {
    // Only a name without an ending gets ".rql"; ".txt" stays as typed. In "dir.d/plain" the dot
    // belongs to the folder, so "plain" still counts as having no ending.
    const struct {
        QString typed;
        QString written;
    } cases[] = {
        {"new", "new.rql"},         {"Мой релиз", "Мой релиз.rql"},     {"kept.rql", "kept.rql"},
        {"notes.txt", "notes.txt"}, {"dir.d/plain", "dir.d/plain.rql"},
    };
    // The folder has to be there before the save: a path into a missing folder is a failed write.
    QDir(m_dir.path()).mkdir("dir.d");
    for (const auto& c : cases) {
        m_platform.fileDialogs.setNextPath(path(c.typed));
        EXPECT_EQ(m_saver.save(m_release), path(c.written)) << c.typed.toStdString();
        EXPECT_EQ(contents(path(c.written)), kExpected) << c.typed.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(path("new")));
    EXPECT_EQ(questions(), 0u);
}

// The overwrite check must use the final name. "old" does not exist but "old.rql" does, so
// checking the typed name would replace the file without asking. After the No the dialog returns,
// finds no queued path and ends the save.
TEST_F(ReleaseSaverTest, AnEndingAddedToAnExistingNameStillAsks) {
    put(path("old.rql"), "old bytes");
    m_platform.fileDialogs.setNextPath(path("old"));
    m_platform.messageBoxes.setNextAnswer(false);
    EXPECT_EQ(m_saver.save(m_release), QString());
    EXPECT_EQ(questions(), 1u);
    EXPECT_EQ(contents(path("old.rql")), "old bytes");
}

// A path handed to save() is taken as the form's own file, so it is replaced at once even though
// it exists.
TEST_F(ReleaseSaverTest, AKnownFileIsWrittenWithoutDialogOrQuestion) {
    put(path("mine.rql"), "old bytes");
    EXPECT_EQ(m_saver.save(m_release, path("mine.rql")), path("mine.rql"));
    EXPECT_EQ(contents(path("mine.rql")), kExpected);
    EXPECT_TRUE(m_platform.fileDialogs.calls.empty());
    EXPECT_EQ(questions(), 0u);
}

TEST_F(ReleaseSaverTest, SaveAsStartsAtTheKnownFile) {
    put(path("mine.rql"), "old bytes");
    m_platform.fileDialogs.setNextPath(path("copy"));
    EXPECT_EQ(m_saver.saveAs(m_release, path("mine.rql")), path("copy.rql"));
    ASSERT_EQ(m_platform.fileDialogs.calls.size(), 1u);
    // The dialog receives the full path of the known file, not just its folder.
    EXPECT_EQ(m_platform.fileDialogs.calls[0].folder, path("mine.rql"));
    EXPECT_EQ(contents(path("mine.rql")), "old bytes");
    EXPECT_EQ(contents(path("copy.rql")), kExpected);
}

// The old file holds a key, a section and a longer value that the release lacks. The exact
// comparison fails if the saver merges into the old contents or leaves a tail of them.
TEST_F(ReleaseSaverTest, YesReplacesTheOldFileCompletely) {
    put(path("old.rql"),
        "[main]\r\nType=41\r\n[Values]\r\ngone=6162\r\nkept=7A7A7A7A7A7A\r\n[other]\r\nx=1\r\n");
    m_platform.fileDialogs.setNextPath(path("old.rql"));
    m_platform.messageBoxes.setNextAnswer(true);
    EXPECT_EQ(m_saver.save(m_release), path("old.rql"));
    ASSERT_EQ(questions(), 1u);
    const auto& box = m_platform.messageBoxes.shown[0];
    EXPECT_EQ(box.text, QString("Переписать файл?"));
    EXPECT_EQ(box.caption, QString("Ooops!"));
    EXPECT_EQ(box.icon, MessageBoxes::Icon::Question);
    EXPECT_TRUE(box.question);
    EXPECT_EQ(contents(path("old.rql")), kExpected);
    // Nothing but the target remains, so a helper file used while writing would have to be gone by
    // now.
    EXPECT_EQ(entries(), QStringList{"old.rql"});
}

TEST_F(ReleaseSaverTest, NoAsksAgainAndCancelKeepsTheOldFile) {
    put(path("old.rql"), "old bytes");
    m_platform.fileDialogs.setNextPath(path("old.rql"));
    m_platform.messageBoxes.setNextAnswer(false);
    EXPECT_EQ(m_saver.save(m_release), QString());
    // The first dialog returns old.rql and the second has nothing queued, which cancels the save.
    EXPECT_EQ(m_platform.fileDialogs.calls.size(), 2u) << "the dialog came again";
    EXPECT_EQ(contents(path("old.rql")), "old bytes");
    EXPECT_EQ(entries(), QStringList{"old.rql"});
    // The fields are read only once a path is settled; a cancelled save does not touch them.
    EXPECT_EQ(m_release.reads, 0);
}

// Paths and answers are used up in the order they were queued: old.rql gets No, second.rql gets
// No, and third.rql is new and needs no answer. That makes three dialogs but two questions.
TEST_F(ReleaseSaverTest, NoThenAnotherPathWritesThere) {
    put(path("old.rql"), "old bytes");
    put(path("second.rql"), "second");
    m_platform.fileDialogs.setNextPath(path("old.rql"));
    m_platform.fileDialogs.setNextPath(path("second.rql"));
    m_platform.fileDialogs.setNextPath(path("third.rql"));
    m_platform.messageBoxes.setNextAnswer(false);
    m_platform.messageBoxes.setNextAnswer(false);
    EXPECT_EQ(m_saver.save(m_release), path("third.rql"));
    EXPECT_EQ(questions(), 2u);
    EXPECT_EQ(contents(path("old.rql")), "old bytes");
    EXPECT_EQ(contents(path("second.rql")), "second");
    EXPECT_EQ(contents(path("third.rql")), kExpected);
}

TEST_F(ReleaseSaverTest, CancelWritesNothing) {
    EXPECT_EQ(m_saver.save(m_release), QString());
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_EQ(questions(), 0u);
}

// Two writes that fail at different points. "plain" is a file, so nothing can be created below it
// and no question comes up; "folder.rql" exists, so it is asked about first and fails after the
// Yes. Both return an empty path, the same result as a cancel.
TEST_F(ReleaseSaverTest, AFailedWriteLeavesNoFileAndNoHalfFile) {
    put(path("plain"), "a file, not a folder");
    QDir(m_dir.path()).mkdir("folder.rql");
    m_platform.fileDialogs.setNextPath(path("plain/inside.rql")); // a folder that cannot exist
    EXPECT_EQ(m_saver.save(m_release), QString());
    m_platform.fileDialogs.setNextPath(path("folder.rql")); // over a folder, answered Yes
    m_platform.messageBoxes.setNextAnswer(true);
    EXPECT_EQ(m_saver.save(m_release), QString());
    EXPECT_EQ(entries(), (QStringList{"folder.rql", "plain"}));
    EXPECT_TRUE(QDir(path("folder.rql")).isEmpty());
    EXPECT_EQ(questions(), 1u) << "failures are not reported";
}

TEST_F(ReleaseSaverTest, AReadOnlyFolderGetsNoFile) {
    QDir(m_dir.path()).mkdir("locked");
    QFile::setPermissions(path("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QString folder = path("locked");
    // A user such as root can write despite the permissions, so a real attempt decides whether the
    // folder refuses files.
    if (QFile probe(path("locked/probe")); probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        // Rights that ignore a read-only folder: /proc takes no new files from anyone.
        folder = QStringLiteral("/proc");
        if (!QDir(folder).exists())
            GTEST_SKIP() << "no folder here refuses new files";
    }
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    m_platform.fileDialogs.setNextPath(folder + "/relquill-release.rql");
    EXPECT_EQ(m_saver.save(m_release), QString());
    EXPECT_FALSE(QFileInfo::exists(folder + "/relquill-release.rql"));
    const QStringList after = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // Entries of /proc come and go with running processes, so the two lists may differ. Only a new
    // name starting with "relquill-release" counts as something the save left behind.
    for (const QString& name : after)
        EXPECT_TRUE(before.contains(name) || !name.startsWith("relquill-release")) << name.toStdString();
}

TEST_F(ReleaseSaverTest, SavedReleasesOpenWithTheSameValues) {
    // 500 repeats of four characters make a value of 2000 characters that ends in a space, which
    // must survive the round trip as well.
    std::string longValue;
    for (int i = 0; i < 500; ++i)
        longValue += "Ёж, ";
    FakeRelease release{m_named,
                        "Музыка",
                        {{"title", "Название: «Ёлка»"},
                         {"descr", "строка 1\r\nстрока 2\r\n\r\nстрока 4"},
                         {"empty", ""},
                         {"long", longValue},
                         {"genre", "Рок, Поп"}}};
    m_platform.fileDialogs.setNextPath(path("Мой релиз.rql"));
    ASSERT_FALSE(m_saver.save(release).isEmpty());

    // This opener gets no named values; openPath() works without them and reports its result
    // through the two signals.
    ReleaseFileOpener opener(m_platform.fileDialogs);
    QSignalSpy sections(&opener, &ReleaseFileOpener::sectionFound);
    QSignalSpy files(&opener, &ReleaseFileOpener::fileFound);
    opener.openPath(path("Мой релиз.rql"));
    ASSERT_EQ(sections.count(), 1);
    EXPECT_EQ(sections.at(0).at(0).toString(), QString("Музыка"));
    ASSERT_EQ(files.count(), 1);
    const QString opened = files.at(0).at(0).toString();
    const auto ids = release.fieldIdentifiers();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // fieldValue() returns the field chosen by `index`, so it must be set before the
        // comparison or each identifier would be checked against the same value.
        m_named.set("index", static_cast<long long>(i));
        EXPECT_EQ(readReleaseValue(pathFromUtf8(opened.toStdString()), ids[i]), release.fieldValue())
            << ids[i];
    }
}

// The opener and both savers share m_named and the fake dialogs but no other state, so the last
// used folder has to reach one from the other through these. Each step is followed by a dialog
// whose starting folder is checked.
TEST_F(ReleaseSaverTest, TheDialogsStartWhereTheLastReleaseWasSavedOrOpened) {
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("saved") && QDir(m_dir.path()).mkpath("opened"));
    ReleaseFileOpener opener(m_platform.fileDialogs, &m_named);
    // A reference to the growing list, so calls.back() is the latest dialog each time it is used.
    auto& calls = m_platform.fileDialogs.calls;

    opener.open(); // nothing saved or opened yet: the current folder
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls.back().folder, QDir::currentPath());

    m_platform.fileDialogs.setNextPath(path("saved/first.rql"));
    ASSERT_FALSE(m_saver.save(m_release).isEmpty());
    opener.open();
    EXPECT_EQ(calls.back().folder, path("saved"));
    // Another form's new release, with a saver of its own.
    ReleaseSaver other{m_named, m_platform.fileDialogs, m_platform.messageBoxes};
    // No path is queued, so this save is cancelled; it is made only to see where its dialog
    // starts.
    other.save(m_release);
    EXPECT_EQ(calls.back().folder, path("saved"));

    put(path("opened/old.rql"), "[main]\r\n");
    // Opening by path shows no dialog, yet it moves the starting folder just as a save does.
    opener.openPath(path("opened/old.rql"));
    other.save(m_release);
    EXPECT_EQ(calls.back().folder, path("opened"));
    opener.open();
    EXPECT_EQ(calls.back().folder, path("opened"));

    // A cancelled dialog and a failed write change nothing; a folder gone since is not offered.
    m_platform.fileDialogs.setNextPath(path("missing/x.rql"));
    EXPECT_TRUE(m_saver.save(m_release).isEmpty());
    opener.open();
    EXPECT_EQ(calls.back().folder, path("opened"));
    ASSERT_TRUE(QDir(path("opened")).removeRecursively());
    opener.open();
    // With "opened" gone the start falls back to the current folder, not to "saved", although that
    // one still exists.
    EXPECT_EQ(calls.back().folder, QDir::currentPath());
}

TEST_F(ReleaseSaverTest, ANewReleaseIsOfferedANameMadeFromItsTitle) {
    const QString folder = QDir::currentPath();
    const QString longName = QString(100, QChar(0x0416)); // 200 bytes of UTF-8
    struct Case {
        std::string mask;
        std::vector<std::pair<std::string, std::string>> fields;
        std::string editedTitle;
        QString offered; // "" for the bare folder
    };
    // The mask is filled from the fields, and an unknown name such as %gone% stays as text.
    // Characters like / : ? * < > | and control characters become "_", while a line break or tab
    // becomes one space. Dots and spaces at both ends go: "..  <скрытый>\t|. " gives "_скрытый_
    // _". An edited title replaces the mask's result. After 100 Cyrillic letters the "Z" is cut
    // off. No mask, or nothing left after trimming, offers the bare folder. The literal after \x01
    // is split because \x01b would read as one character.
    const Case cases[] = {
        {"%name% / %orig% (%year%)",
         {{"name", "Ёлка"}, {"orig", "Tree: The Movie"}, {"year", "2021"}},
         "",
         "Ёлка _ Tree_ The Movie (2021)"},
        {"100% %name% %gone%", {{"name", "Что?\r\nГде*"}}, "", "100% Что_ Где_ %gone%"},
        {"..%name%. ", {{"name", "  <скрытый>\t|"}}, "", "_скрытый_ _"},
        {"%name%",
         {{"name", "a\x01"
                   "b\\c\"d"}},
         "",
         "a_b_c_d"},
        {"%name%", {{"name", std::string(101, 'x')}}, "Свой: заголовок", "Свой_ заголовок"},
        {"%name%", {{"name", longName.toStdString() + "Z"}}, "", longName},
        {"", {{"name", "Ёлка"}}, "", ""},
        {"%name%", {{"name", " . "}}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask + " / " + c.editedTitle);
        FakeRelease release{m_named, "Фильмы", c.fields};
        release.mask = c.mask;
        ReleaseExtras extras;
        // The edited title is used only with this flag set, so cases with an empty editedTitle
        // take the mask path.
        extras.postEdited = !c.editedTitle.empty();
        extras.postTitle = c.editedTitle;
        ReleaseSaver saver{m_named, m_platform.fileDialogs, m_platform.messageBoxes}; // nothing saved yet
        // Every case ends in a cancelled dialog, so no folder is remembered and the next case
        // starts from the current folder again.
        EXPECT_TRUE(saver.save(release, {}, extras).isEmpty()) << "cancelled";
        ASSERT_FALSE(m_platform.fileDialogs.calls.empty());
        EXPECT_EQ(m_platform.fileDialogs.calls.back().folder,
                  c.offered.isEmpty() ? folder : QDir(folder).filePath(c.offered + ".rql"));
    }

    // "Сохранить как" of a release with a file starts at that file, not at a name from the title.
    FakeRelease named{m_named, "Фильмы", {{"name", "Ёлка"}}};
    named.mask = "%name%";
    put(path("mine.rql"), "old bytes");
    m_saver.saveAs(named, path("mine.rql"));
    EXPECT_EQ(m_platform.fileDialogs.calls.back().folder, path("mine.rql"));
}
