/*
 * Checks that unsaved work outlives a program that ends badly, and that a clean end leaves none
 * behind. The tests go from the recovery folder on a real disk, through the whole program on
 * fakes, to a separate process that is killed. Edits start the keeper's timer, its records go to
 * the run's own folder, and a later start claims folders whose owner is gone and offers them back.
 * Disk work finishes after the call that asked for it, so tests wait for it before looking.
 * Destroying the root without endCleanly() plays the crash.
 */
#include "recovery_fixture.h"
#include "shell_fixture.h"

#include "core/recovery_record.h"
#include "generator/field_panel.h"
#include "generator/release_file.h"
#include "generator/release_file_opener.h"
#include "generator/release_form.h"
#include "generator/section_chooser.h"
#include "post/post_window.h"
#include "shell/recovery_folder.h"
#include "shell/recovery_keeper.h"
#include "shell/status_panel.h"
#include "widgets/window_placement.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>
#include <QTest>
#include <QTextCursor>

#include <filesystem>

namespace relquill {
namespace {

using test::ShellTest;
using SaveAnswer = MessageBoxes::SaveAnswer;
namespace fs = std::filesystem;

// Records are compared whole with ==, so the expected side is built here again from the same
// title.
RecoveryRecord formRecord(const std::string& title) {
    RecoveryRecord record;
    record.section = "Films";
    record.values = {{"title", title}};
    return record;
}

QStringList filesIn(const QString& folder) {
    // Sorted by name, so a list can be compared directly. A folder that does not exist gives an
    // empty list, the same as an empty one.
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// The recovery folder on real folders.
class RecoveryFolderTest : public ::testing::Test {
protected:
    // Only the path is given; the folder is not created, so a test can see what the first write
    // makes.
    QString folder() const { return m_dir.filePath(QStringLiteral("recovery")); }
    QTemporaryDir m_dir;
};

TEST_F(RecoveryFolderTest, FilesAreWholeAndTheMembersAlone) {
    RecoveryFolder recovery(folder());
    EXPECT_FALSE(QDir(folder()).exists()) << "nothing on disk before the first write";
    recovery.write(QStringLiteral("form-0001.rqr"), formRecord("one"));
    recovery.write(QStringLiteral("form-0001.rqr"), formRecord("two")); // in order: the last one stays
    // write() may return before the file is on disk; without this wait the checks below would race
    // with it.
    recovery.waitForDone();

    const QString file = QDir(recovery.ownFolder()).filePath(QStringLiteral("form-0001.rqr"));
    EXPECT_EQ(filesIn(recovery.ownFolder()), QStringList{QStringLiteral("form-0001.rqr")})
        << "no temporary left";
    // The permissions are compared exactly, 0600 for the file and 0700 for its folder, so a single
    // bit for the group or for others fails the test.
    EXPECT_EQ(fs::status(file.toStdString()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(recovery.ownFolder().toStdString()).permissions(), fs::perms::owner_all);
    QFile input(file);
    ASSERT_TRUE(input.open(QIODevice::ReadOnly));
    // Read back through the parser: an empty record means the file was refused, and the problem
    // text then says why.
    const RecoveryParse parse = parseRecovery(input.readAll().toStdString());
    ASSERT_TRUE(parse.record) << parse.problem;
    EXPECT_EQ(*parse.record, formRecord("two"));

    recovery.remove(QStringLiteral("form-0001.rqr"));
    recovery.waitForDone();
    EXPECT_TRUE(filesIn(recovery.ownFolder()).isEmpty());
    recovery.write(QStringLiteral("post.rqr"), formRecord("three"));
    // There is no wait on either side: a write may still be queued when this is called, and the
    // folder has to be gone when it returns.
    recovery.removeAll();
    EXPECT_FALSE(QDir(recovery.ownFolder()).exists()) << "a clean end leaves nothing";
    // The lock stands beside the run folder, not in it, so the parent has to be empty too.
    EXPECT_TRUE(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST_F(RecoveryFolderTest, OnlyWhatAProgramNoLongerRunningLeftIsTaken) {
    // Held by pointer so that the test can end the first program at a chosen moment while the
    // second goes on.
    auto first = std::make_unique<RecoveryFolder>(folder());
    first->write(QStringLiteral("form-0001.rqr"), formRecord("left"));
    first->waitForDone();

    RecoveryFolder second(folder());
    EXPECT_TRUE(second.claimLeftBehind().records.empty()) << "the first program still runs";

    first.reset(); // ends without a clean end: its files stay, its lock goes
    // The same object asks again and now gets the record, so the earlier refusal was not final.
    RecoveryFolder::Found found = second.claimLeftBehind();
    ASSERT_EQ(found.records.size(), 1u);
    EXPECT_EQ(found.records[0].record, formRecord("left"));
    EXPECT_TRUE(found.notes.isEmpty());

    // The third looks before releaseClaimed(), while the files are still on disk: the claim alone
    // has to keep it away.
    RecoveryFolder third(folder());
    EXPECT_TRUE(third.claimLeftBehind().records.empty()) << "claimed by the second start already";
    second.releaseClaimed();
    second.waitForDone();
    // Neither the second nor the third wrote anything, so once the claimed run is released, no
    // folder or lock is left.
    EXPECT_TRUE(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST_F(RecoveryFolderTest, ALockLeftWithoutItsFolderIsCleared) {
    QDir().mkpath(folder());
    const QString stale = QDir(folder()).filePath(QStringLiteral("run-7-7.lock"));
    {
        // The inner block closes the file, so the bytes are on disk before anything looks at the
        // lock.
        QFile lock(stale); // as a program that died between removing its folder and its lock leaves it
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        // A QLockFile's file begins with a process id, an application name and a host name, one to
        // a line. The host has to be this machine, since a process id says nothing about another
        // one.
        lock.write(QByteArray::number(4194305) + "\nrecovery_tests\n" + QSysInfo::machineHostName().toUtf8() +
                   "\n");
    }
    RecoveryFolder live(folder());
    // The write makes this program's folder and lock appear on disk, so the claim below meets a
    // live lock next to the stale one.
    live.write(QStringLiteral("form-0001.rqr"), formRecord("alive"));
    live.waitForDone();

    RecoveryFolder recovery(folder());
    EXPECT_TRUE(recovery.claimLeftBehind().records.empty());
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(live.ownFolder() + QStringLiteral(".lock"))) << "a live program's lock stays";
}

TEST_F(RecoveryFolderTest, DamagedFilesAreSkippedWithANoteAndKeptAside) {
    // No lock is put beside this run folder, and a folder without one counts as left behind.
    const QString left = QDir(folder()).filePath(QStringLiteral("run-1-1"));
    QDir().mkpath(left);
    const auto write = [&left](const QString& name, const QByteArray& bytes) {
        QFile file(QDir(left).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    const QByteArray good = QByteArray::fromStdString(serializeRecovery(formRecord("good")));
    write(QStringLiteral("form-0001.rqr"), good);
    // Five bytes short at the end: most of the record is there, but a part of a record must not be
    // offered as the whole.
    write(QStringLiteral("form-0002.rqr"), good.left(good.size() - 5));
    // The length is given because the text starts with a zero byte, where a length counted from
    // the literal would stop. Two escaped bytes, a space and seven letters make 10.
    write(QStringLiteral("form-0003.rqr"), QByteArray("\x00\xff garbage", 10));
    // Readable lines are not enough: this one is refused as well.
    write(QStringLiteral("form-0004.rqr"), "[main]\r\nType=46696C6D73\r\n");
    write(QStringLiteral("form-0005.rqr.Xa81kq"), good.left(10)); // a write that was cut short
    // A folder may carry a record's ending; it is passed over without a note.
    QDir().mkpath(QDir(left).filePath(QStringLiteral("a-folder.rqr")));

    RecoveryFolder recovery(folder());
    RecoveryFolder::Found found = recovery.claimLeftBehind();
    ASSERT_EQ(found.records.size(), 1u);
    EXPECT_EQ(found.records[0].record, formRecord("good"));
    // Of the six entries one is good, three are damaged and noted, and two, the cut-off write and
    // the folder, are passed over in silence.
    ASSERT_EQ(found.notes.size(), 3) << found.notes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(found.notes[0].contains(QStringLiteral("form-0002.rqr")));
    recovery.releaseClaimed();
    recovery.waitForDone();
    // Three files for three notes: the cut-off write is not kept among the damaged ones.
    EXPECT_EQ(filesIn(QDir(folder()).filePath(QStringLiteral("damaged"))).size(), 3);

    // A later start finds the run folder gone and does not take "damaged" for a run.
    RecoveryFolder next(folder());
    found = next.claimLeftBehind();
    EXPECT_TRUE(found.records.empty());
    EXPECT_TRUE(found.notes.isEmpty()) << "a damaged file is noted once";
}

// The whole program on fakes, with one section to fill in.
class RecoveryProgramTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Written before a test starts the program, so the section exists when a form for it is
        // asked for.
        test::writeFilmsSection(m_folder.path());
    }
    ReleaseForm& newForm() {
        // The signal is sent as if the member had picked the section. The new form is the last in
        // the list as soon as the emit returns.
        emit m_root->sectionChooser().createRequested(QStringLiteral("Films"));
        return *m_root->releaseForms().back();
    }
    // A changed form, generated, and its post edited by hand: the work a crash must not take.
    ReleaseForm& formWithEditedPost() {
        ReleaseForm& form = newForm();
        test::typeInto(form.panel(0)->edit(), QStringLiteral("Сказки"));
        // The second template, short.tpl; index 0 is long.tpl. The form is filled in and the
        // template chosen before the click that generates the post.
        form.templateList()->setCurrentIndex(1);
        QTest::mouseClick(form.generateButton(), Qt::LeftButton);
        test::typeInto(m_root->postWindow()->editor(), QStringLiteral(" и мои слова"));
        return form;
    }
    QString recoveryFolder() const { return m_folder.filePath(QStringLiteral("recovery")); }
    QStringList ownFiles() {
        // The wait belongs here, so that no test lists the folder while a write or a removal is
        // still under way.
        m_root->recoveryFolder().waitForDone();
        return filesIn(m_root->recoveryFolder().ownFolder());
    }
};

TEST_F(RecoveryProgramTest, ChangesAreWrittenAPauseLaterAndGoWhenSavedOrUnloaded) {
    startProgram();
    RecoveryKeeper& keeper = m_root->recoveryKeeper();
    // Left unchanged on purpose: it takes the first number but gets no file, so the changed form's
    // file below is form-0002.rqr and stands alone.
    ReleaseForm& untouched = newForm();
    (void)untouched;
    EXPECT_FALSE(keeper.timer().isActive());
    ReleaseForm& form = newForm();
    test::typeInto(form.panel(0)->edit(), QStringLiteral("Сказки"));
    EXPECT_TRUE(keeper.timer().isActive());
    EXPECT_EQ(keeper.timer().interval(), 2000);
    EXPECT_TRUE(ownFiles().isEmpty()) << "not before the pause";
    // Called directly, so the test need not sit through the timer's 2000 ms.
    keeper.writeChanges();
    EXPECT_EQ(ownFiles(), QStringList{QStringLiteral("form-0002.rqr")});

    const QString saved = m_folder.filePath(QStringLiteral("saved.rql"));
    // The dialog's answer has to be in place before the click, since the fake is asked during it.
    m_fakes.fileDialogs.setNextPath(saved);
    QTest::mouseClick(form.saveButton(), Qt::LeftButton);
    EXPECT_TRUE(ownFiles().isEmpty()) << "saved: nothing left to lose";

    // One more character makes the saved form unsaved again, and its record returns.
    test::typeInto(form.panel(0)->edit(), QStringLiteral("!"));
    keeper.writeChanges();
    EXPECT_EQ(ownFiles().size(), 1);
    // A single answer is enough, because the untouched form asks nothing.
    m_fakes.messageBoxes.setNextSaveAnswer(SaveAnswer::Discard);
    emit window().unloadAllFormsRequested(); // "выгрузить все формы"
    EXPECT_TRUE(m_root->releaseForms().empty());
    EXPECT_TRUE(ownFiles().isEmpty());
}

TEST_F(RecoveryProgramTest, UnloadingAllFormsAsksForEachChangedOneAndCancelKeepsThemAll) {
    startProgram();
    ReleaseForm& first = newForm();
    // The middle form stays unchanged, so two questions are expected for three forms.
    newForm();
    ReleaseForm& third = newForm();
    test::typeInto(first.panel(0)->edit(), QStringLiteral("a"));
    test::typeInto(third.panel(0)->edit(), QStringLiteral("c"));

    m_fakes.messageBoxes.setNextSaveAnswer(SaveAnswer::Discard); // the third (last opened) goes first
    m_fakes.messageBoxes.setNextSaveAnswer(SaveAnswer::Cancel);
    emit window().unloadAllFormsRequested();
    EXPECT_EQ(m_fakes.messageBoxes.shown.size(), 2u);
    // The third form was answered with Discard, yet it stays too: no form is unloaded until every
    // question has been answered without a cancel.
    EXPECT_EQ(m_root->releaseForms().size(), 3u);
    EXPECT_TRUE(first.isModified());

    m_fakes.messageBoxes.setNextSaveAnswer(SaveAnswer::Discard);
    emit window().unloadAllFormsRequested();
    // The boxes add up over both attempts: two from the first and one now, for the first form.
    EXPECT_EQ(m_fakes.messageBoxes.shown.size(), 3u) << "the third was given up already";
    EXPECT_TRUE(m_root->releaseForms().empty());
}

TEST_F(RecoveryProgramTest, ExitNamesTheUnsavedWorkOnce) {
    struct Case {
        const char* name;
        bool editForm;
        bool editPost;
        SaveAnswer answer;    // to the three-button question
        bool yes;             // to a Yes/No question
        // Empty means the member closed the dialog without choosing a file.
        const char* saveAs;   // the save dialog's answer
        const char* question; // the start of the box's text
        bool ended;
    };
    const Case cases[] = {
        {"nothing unsaved: the plain question", false, false, SaveAnswer::Cancel, true, "", "Выйти?", true},
        {"nothing unsaved, No", false, false, SaveAnswer::Cancel, false, "", "Выйти?", false},
        {"a changed form, Отмена", true, false, SaveAnswer::Cancel, false, "",
         "Не сохранено:\n— релиз «Films»", false},
        {"a changed form, Не сохранять", true, true, SaveAnswer::Discard, false, "",
         "Не сохранено:\n— релиз «Films»\n— текст поста", true},
        {"a changed form, Сохранить", true, false, SaveAnswer::Save, false, "exit.rql",
         "Не сохранено:", true},
        {"a changed form, save cancelled", true, false, SaveAnswer::Save, false, "", "Не сохранено:", false},
        // The post belongs to the release it was generated from, and is saved with it.
        {"only the post, Сохранить", false, true, SaveAnswer::Save, false, "post.rql",
         "Не сохранено:\n— релиз «Films»\n— текст поста", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous round's program goes first, so each case starts with a new one and its own
        // forms.
        m_root.reset();
        m_fakes.messageBoxes.shown.clear();
        startProgram();
        ReleaseForm& form = newForm();
        form.templateList()->setCurrentIndex(0);
        // Each round generates a post, so the cases differ only in what is edited afterwards.
        QTest::mouseClick(form.generateButton(), Qt::LeftButton);
        if (c.editForm)
            test::typeInto(form.panel(0)->edit(), QStringLiteral("x"));
        if (c.editPost)
            test::typeInto(m_root->postWindow()->editor(), QStringLiteral("y"));
        // Both kinds of answer are prepared, though a round uses one of them at most; the other is
        // dropped with the fakes at the end of the round.
        m_fakes.messageBoxes.setNextSaveAnswer(c.answer);
        m_fakes.messageBoxes.setNextAnswer(c.yes);
        m_fakes.fileDialogs.setNextPath(*c.saveAs ? m_folder.filePath(QString::fromUtf8(c.saveAs))
                                                  : QString());
        QTest::mouseClick(window().statusPanel()->exitButton(), Qt::LeftButton);

        ASSERT_EQ(m_fakes.messageBoxes.shown.size(), 1u) << "one question, and no form asks again";
        EXPECT_TRUE(m_fakes.messageBoxes.shown[0].text.startsWith(QString::fromUtf8(c.question)))
            << m_fakes.messageBoxes.shown[0].text.toStdString();
        EXPECT_EQ(m_root->hasEnded(), c.ended);
        if (*c.saveAs && c.ended) {
            const std::string saved = m_folder.filePath(QString::fromUtf8(c.saveAs)).toStdString();
            // With only the post edited, the file has an empty title and the post marked as
            // edited; with only the form edited, it has "x" and no such mark.
            EXPECT_EQ(readReleaseValue(saved, "title"), c.editForm ? "x" : "");
            EXPECT_EQ(readReleaseExtras(saved).postEdited, c.editPost);
        }
        if (c.ended) {
            EXPECT_FALSE(QDir(m_root->recoveryFolder().ownFolder()).exists()) << "a clean end keeps nothing";
        }
        // Whatever was left unanswered goes with this round, and nothing is left for the next start.
        if (!m_root->hasEnded())
            m_root->recoveryKeeper().endCleanly();
        // New fakes rather than cleared lists, since an unused answer would otherwise be given to
        // the next round's question.
        m_fakes.messageBoxes = test::FakeMessageBoxes();
        m_fakes.fileDialogs = test::FakeFileDialogs();
    }
}

// "Сохранить" at the exit saves the edited post into its release file, and opening that file again
// brings the post back into the Post window, with the template and every character.
TEST_F(RecoveryProgramTest, ExitSavesTheEditedPostWithItsReleaseAndOpeningBringsItBack) {
    startProgram();
    ReleaseForm& form = newForm();
    // The clapperboard takes two UTF-16 units, so a step that cuts or converts the text unit by
    // unit would show up in the comparisons below.
    form.panel(0)->edit()->insert(QStringLiteral("Amélie — 海洋 ½ 🎬"));
    form.templateList()->setCurrentIndex(1);
    QTest::mouseClick(form.generateButton(), Qt::LeftButton);
    PostWindow& post = *m_root->postWindow();
    post.editor()->moveCursor(QTextCursor::End);
    post.editor()->insertPlainText(QStringLiteral("\nи мои слова 🎬"));
    // Kept as a copy, because the post goes with the program. It is compared with the saved file
    // and later with the reopened window.
    const RecoveryRecord edited = post.recoveryRecord();
    EXPECT_TRUE(form.isModified()) << "the release keeps its post";

    const QString release = m_folder.filePath(QStringLiteral("с постом.rql"));
    m_fakes.messageBoxes.setNextSaveAnswer(SaveAnswer::Save);
    m_fakes.fileDialogs.setNextPath(release);
    QTest::mouseClick(window().statusPanel()->exitButton(), Qt::LeftButton);
    ASSERT_TRUE(m_root->hasEnded());
    const ReleaseExtras saved = readReleaseExtras(release.toStdString());
    EXPECT_TRUE(saved.postEdited);
    EXPECT_EQ(saved.postTitle, edited.title);
    EXPECT_EQ(saved.postText, edited.text);
    EXPECT_EQ(saved.templateName, "short.tpl");

    m_root.reset();
    m_fakes.messageBoxes = test::FakeMessageBoxes();
    startProgram();
    EXPECT_TRUE(m_fakes.messageBoxes.shown.empty()) << "a clean end left nothing to recover";
    m_root->releaseFileOpener().openPath(release);
    ASSERT_EQ(m_root->releaseForms().size(), 1u);
    ReleaseForm& reopened = *m_root->releaseForms().front();
    EXPECT_EQ(reopened.panel(0)->value(), QStringLiteral("Amélie — 海洋 ½ 🎬"));
    EXPECT_EQ(reopened.templateList()->currentText(), QStringLiteral("short.tpl"));
    ASSERT_NE(m_root->postWindow(), nullptr);
    EXPECT_TRUE(m_root->postWindow()->isVisible());
    // The whole record is compared, so the title, the text and the rest of what it holds have to
    // survive the trip through the release file.
    EXPECT_EQ(m_root->postWindow()->recoveryRecord(), edited);
    EXPECT_FALSE(reopened.isModified());

    // Saved with its release: nothing is unsaved.
    m_fakes.messageBoxes.setNextAnswer(false);
    QTest::mouseClick(window().statusPanel()->exitButton(), Qt::LeftButton);
    ASSERT_EQ(m_fakes.messageBoxes.shown.size(), 1u);
    EXPECT_EQ(m_fakes.messageBoxes.shown[0].text, QStringLiteral("Выйти?"));
    // The exit was answered with No, so the program still runs and has to be ended by hand.
    m_root->recoveryKeeper().endCleanly();
}

// A post whose release is gone cannot be saved: it is never given up without a question saying so.
TEST_F(RecoveryProgramTest, APostOfNoReleaseIsOnlyGivenUpAfterAsking) {
    startProgram();
    formWithEditedPost();
    m_fakes.messageBoxes.setNextSaveAnswer(SaveAnswer::Discard);
    // Discarding unloads the form but not its post, which is left edited and without a release.
    emit window().unloadAllFormsRequested();
    ASSERT_TRUE(m_root->releaseForms().empty());
    ASSERT_TRUE(m_root->postWindow()->isEdited());

    ReleaseForm& other = newForm();
    test::typeInto(other.panel(0)->edit(), QStringLiteral("x"));
    // Fresh fakes, so that the count of boxes below covers the exit alone.
    m_fakes.messageBoxes = test::FakeMessageBoxes();
    m_fakes.messageBoxes.setNextSaveAnswer(SaveAnswer::Save);
    // The exit asks twice: Save answers the first question, and this No the second, about the post
    // that no release can take.
    m_fakes.messageBoxes.setNextAnswer(false);
    m_fakes.fileDialogs.setNextPath(m_folder.filePath(QStringLiteral("other.rql")));
    QTest::mouseClick(window().statusPanel()->exitButton(), Qt::LeftButton);
    ASSERT_EQ(m_fakes.messageBoxes.shown.size(), 2u);
    EXPECT_TRUE(m_fakes.messageBoxes.shown[0].text.contains(QStringLiteral("— текст поста «")));
    EXPECT_TRUE(m_fakes.messageBoxes.shown[1].text.startsWith(
        QStringLiteral("Текст поста не относится ни к одному релизу")))
        << m_fakes.messageBoxes.shown[1].text.toStdString();
    EXPECT_FALSE(m_root->hasEnded()) << "No: the program stays, the post with it";
    EXPECT_TRUE(m_root->postWindow()->isEdited());
    // The other release was saved before the second question, so the No keeps the program running
    // but does not undo the save.
    EXPECT_EQ(readReleaseValue(m_folder.filePath(QStringLiteral("other.rql")).toStdString(), "title"), "x");
    m_root->recoveryKeeper().endCleanly();
}

TEST_F(RecoveryProgramTest, WorkLeftByAnUncleanEndComesBackAtTheNextStart) {
    startProgram();
    formWithEditedPost();
    m_root.reset(); // no clean end: what waits for the pause is written as the program goes

    // Declined: nothing comes back, and nothing is offered again.
    m_fakes.messageBoxes.setNextAnswer(false);
    startProgram();
    ASSERT_EQ(m_fakes.messageBoxes.shown.size(), 1u);
    // Two records are counted: the form and its post.
    EXPECT_EQ(m_fakes.messageBoxes.shown[0].text, QStringLiteral("Восстановить несохранённые релизы (2)?"));
    EXPECT_TRUE(m_root->releaseForms().empty());
    m_root.reset();
    m_fakes.messageBoxes.shown.clear();
    // No answer is prepared for this start, as declining has already cleared the records and no
    // box should appear.
    startProgram();
    EXPECT_TRUE(m_fakes.messageBoxes.shown.empty());
}

// Brought back after a crash, the post opens beside the form it belongs to, not over it (where the
// screen holds both; recovery_tests_on_a_large_screen runs this on one that does).
TEST_F(RecoveryProgramTest, ARestoredPostOpensBesideItsForm) {
    startProgram();
    formWithEditedPost();
    m_root.reset();

    m_fakes.messageBoxes.setNextAnswer(true);
    startProgram();
    ASSERT_EQ(m_root->releaseForms().size(), 1u);
    const ReleaseForm& form = *m_root->releaseForms().front();
    const PostWindow* post = m_root->postWindow();
    ASSERT_NE(post, nullptr);
    ASSERT_TRUE(post->isVisible());
    const QRect area = form.screen()->availableGeometry();
    // The best place is worked out from the actual sizes. If even that one overlaps the form, the
    // screen is too small and the test is skipped, not failed.
    if (besideOf(post->frameGeometry().size(), form.frameGeometry(), area).intersects(form.frameGeometry()))
        GTEST_SKIP() << "the screen cannot hold the form and the post side by side";
    EXPECT_FALSE(post->frameGeometry().intersects(form.frameGeometry()))
        << "area " << area.width() << "x" << area.height() << " form " << form.frameGeometry().x() << ","
        << form.frameGeometry().y() << " " << form.frameGeometry().width() << "x"
        << form.frameGeometry().height() << " post " << post->frameGeometry().x() << ","
        << post->frameGeometry().y() << " " << post->frameGeometry().width() << "x"
        << post->frameGeometry().height();
    m_root->recoveryKeeper().endCleanly();
}

TEST_F(RecoveryProgramTest, RestoredWorkIsKeptAgainAndAsksBeforeItGoes) {
    startProgram();
    ReleaseForm& form = formWithEditedPost();
    // Both records are taken before the reset, which destroys the form and the post.
    const RecoveryRecord formBefore = form.recoveryRecord();
    const RecoveryRecord postBefore = m_root->postWindow()->recoveryRecord();
    m_root.reset();

    m_fakes.messageBoxes.setNextAnswer(true);
    startProgram();
    ASSERT_EQ(m_root->releaseForms().size(), 1u);
    ReleaseForm& back = *m_root->releaseForms().front();
    EXPECT_EQ(back.recoveryRecord(), formBefore);
    // What comes back is still unsaved, so it has to count as modified; the question at the end of
    // the test depends on it.
    EXPECT_TRUE(back.isModified());
    EXPECT_TRUE(back.isVisible());
    ASSERT_NE(m_root->postWindow(), nullptr);
    EXPECT_EQ(m_root->postWindow()->recoveryRecord(), postBefore);
    EXPECT_TRUE(m_root->postWindow()->isVisible());
    // Kept again at once under this program's own files; the old ones are gone.
    EXPECT_EQ(ownFiles(), (QStringList{QStringLiteral("form-0001.rqr"), QStringLiteral("post.rqr")}));
    EXPECT_EQ(QDir(recoveryFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);

    m_fakes.messageBoxes.setNextSaveAnswer(SaveAnswer::Cancel);
    QTest::mouseClick(back.cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(back.isVisible());
    EXPECT_EQ(m_fakes.messageBoxes.shown.back().text, QStringLiteral("Сохранить изменения в релизе?"));
}

// The real thing: a program process typed into and killed with SIGKILL; the next start has it all.
TEST(RecoveryProcess, EverythingTypedSurvivesKillNine) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    test::writeFilmsSection(folder.path());
    // Each start has a channel of its own, so the killed one cannot be taken for a running program.
    const auto arguments = [&folder](const char* mode) {
        // The program folder is the same for both starts. Only the last argument differs, ending
        // in "type" for one and "restore" for the other.
        return QStringList{QString::fromUtf8(mode), folder.path(), folder.filePath(QString::fromUtf8(mode))};
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess typing;
    typing.setProcessEnvironment(env);
    // Error output goes straight to the test's own, so that warnings cannot mix with the lines
    // compared below.
    typing.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    typing.start(QStringLiteral(RECOVERY_PROBE), arguments("type"));
    ASSERT_TRUE(typing.waitForStarted(10000));
    QByteArray said;
    // The 60 seconds limit each silence, not the whole run. The loop is needed because the output
    // may arrive in pieces.
    while (!said.contains("ready\n") && typing.waitForReadyRead(60000))
        said += typing.readAllStandardOutput();
    ASSERT_TRUE(said.endsWith("ready\n")) << said.toStdString();
    typing.kill(); // SIGKILL: no destructor, no final write
    ASSERT_TRUE(typing.waitForFinished(10000));
    // On Unix, an end by a signal is reported as a crash, which shows that the process did not
    // leave by itself.
    EXPECT_EQ(typing.exitStatus(), QProcess::CrashExit);

    QProcess again;
    again.setProcessEnvironment(env);
    again.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    again.start(QStringLiteral(RECOVERY_PROBE), arguments("restore"));
    ASSERT_TRUE(again.waitForFinished(60000));
    ASSERT_EQ(again.exitCode(), 0);
    const QString restored = QString::fromUtf8(again.readAllStandardOutput());
    const QString before = QString::fromUtf8(said).remove(QStringLiteral("ready\n"));

    EXPECT_TRUE(restored.startsWith(QStringLiteral("box: Восстановить несохранённые релизы (2)?\n")))
        << restored.toStdString();
    // Without its first line, the question box, the second process has to print exactly what the
    // first printed just before "ready".
    EXPECT_EQ(restored.section(QLatin1Char('\n'), 1), before) << "before:\n"
                                                              << before.toStdString() << "after:\n"
                                                              << restored.toStdString();
    // What the member typed, in case both sides lost it alike.
    EXPECT_TRUE(before.contains(QStringLiteral("title: Морские сказки\n")));
    // The Return key typed into the memo comes out as a carriage return and a line feed, which the
    // probe prints as visible escapes to keep each value on one line.
    EXPECT_TRUE(before.contains(QStringLiteral("descr: Первая строка\\r\\nвторая\n")));
    EXPECT_TRUE(before.contains(QStringLiteral("template: long.tpl\n")));
    EXPECT_TRUE(before.contains(QStringLiteral("от себя")));
}

} // namespace
} // namespace relquill
