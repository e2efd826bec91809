/*
 * Drives a ReleaseForm through typing, loading, saving, closing and restoring, and checks when it
 * counts as modified, what reaches the release file and what the member is asked. A test gives the
 * fake dialogs and boxes their next answer before the click that needs it, and reads their
 * recorded calls afterwards. Values go in through the panels and are read back from the saved
 * file, or through a second form that loads the file or restores a recovery record. The forms
 * share one set of named values and one program folder on disk, so a section has to be written
 * there before a form is opened for it.
 */
#include "form_fixture.h"

#include "core/recovery_record.h"
#include "generator/field_panel.h"
#include "generator/release_file.h"
#include "generator/release_form.h"
#include "support/fake_platform.h"
#include "support/typing.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace relquill;
using relquill::test::CurrentFolderGuard;
using relquill::test::ProgramFolder;
using SaveAnswer = relquill::MessageBoxes::SaveAnswer;

namespace {

// A section with a line, a list and a text field, and two templates.
class ReleaseFormChangesTest : public ::testing::Test {
protected:
    // The section's Dir names the folder under release that holds null.ini, the lists and the
    // templates. The order of the ini sections in null.ini gives the panel numbers used
    // throughout: 0 is title, 1 is genre, 2 is descr.
    ReleaseFormChangesTest() {
        folder.writeText("release/conf.ini", "[Фильмы]\r\nDir=кино\r\nCaption=Фильм\r\n");
        folder.writeText("release/кино/null.ini", "[title]\r\nName=Название\r\nType=word\r\n"
                                                  "[genre]\r\nName=Жанр\r\nType=combobox\r\nFile=g.txt\r\n"
                                                  "[descr]\r\nName=Описание\r\nType=text\r\n");
        folder.writeText("release/кино/g.txt", "драма\r\nкомедия\r\n");
        // The list shows these by name, so index 0 is a.tpl and index 1 is b.tpl; the tests below
        // rely on that order.
        folder.writeText("release/кино/tpl/a.tpl", "a");
        folder.writeText("release/кино/tpl/b.tpl", "b");
        values.set("curdir", folder.pathText());
    }

    std::unique_ptr<ReleaseForm> open() { return open(dialogs, boxes); }
    // Lets a test bring fakes of its own. The form goes on using them after it is built, since
    // answers set later still reach it, so they must be declared before the form and outlive it.
    std::unique_ptr<ReleaseForm> open(FileDialogs& fileDialogs, MessageBoxes& messageBoxes) {
        auto form = std::make_unique<ReleaseForm>(values, shell, fileDialogs, messageBoxes);
        form->show();
        form->openForSection(QStringLiteral("Фильмы"));
        return form;
    }

    // Only joins the name to the program folder; the file need not exist, and several tests pass
    // the path of one that does not.
    QString path(const char* name) const { return QString::fromStdString((folder.path() / name).string()); }

    // Members are destroyed in reverse order, so guard goes last, after the folder, the values and
    // the fakes. The forms are locals of the test bodies and are gone before any of these.
    CurrentFolderGuard guard;
    ProgramFolder folder;
    NamedValues values;
    relquill::test::FakeShellOpener shell;
    relquill::test::FakeFileDialogs dialogs;
    relquill::test::FakeMessageBoxes boxes;
};

TEST_F(ReleaseFormChangesTest, ClosingAChangedFormAsksFirst) {
    struct Case {
        const char* name;
        bool typed;         // the member typed into the form
        SaveAnswer answer;  // to "Сохранить изменения в релизе?"
        const char* saveAs; // the save dialog's answer ("" cancels it)
        bool asked;
        bool closed;
        bool modifiedAfter;
        bool written;
    };
    // The fourth row, traced: "Ёлки" is typed, the form asks, the answer is Save, the save dialog
    // gives saved.rql, the file is written and the form closes unmodified. The fifth differs only
    // in the empty path, and that one cancelled dialog must stop the closing as well as the
    // saving.
    const Case cases[] = {
        {"untouched form closes without a word", false, SaveAnswer::Cancel, "", false, true, false, false},
        {"Отмена keeps it open", true, SaveAnswer::Cancel, "", true, false, true, false},
        {"Не сохранять closes and gives up", true, SaveAnswer::Discard, "", true, true, false, false},
        {"Сохранить saves, then closes", true, SaveAnswer::Save, "saved.rql", true, true, false, true},
        {"a cancelled save keeps it open", true, SaveAnswer::Save, "", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These hide the fixture's fakes on purpose: with fresh ones in each pass, the number of
        // boxes shown can be compared with 0 or 1 directly.
        relquill::test::FakeMessageBoxes boxes;
        relquill::test::FakeFileDialogs dialogs;
        // The fourth row leaves this file behind, and the fifth expects it to be absent.
        QFile::remove(path("saved.rql"));
        auto form = open(dialogs, boxes);
        QSignalSpy settled(form.get(), &ReleaseForm::settled);
        if (c.typed)
            relquill::test::typeInto(form->panel(0)->edit(), QStringLiteral("Ёлки"));
        EXPECT_EQ(form->isModified(), c.typed);
        boxes.setNextSaveAnswer(c.answer);
        // An empty answer becomes a null QString, which stands for a cancelled dialog.
        dialogs.setNextPath(*c.saveAs ? path(c.saveAs) : QString());
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);

        // An ASSERT, because boxes.shown[0] is read next and must exist.
        ASSERT_EQ(boxes.shown.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Сохранить изменения в релизе?"));
            EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Фильм"));
        }
        EXPECT_EQ(form->isVisible(), !c.closed);
        EXPECT_EQ(form->isModified(), c.modifiedAfter);
        // The signal goes with the closing, not with the saving: it is expected for the untouched
        // and the discarded form too, but not when the form stays open.
        EXPECT_EQ(settled.count() > 0, c.closed);
        EXPECT_EQ(QFile::exists(path("saved.rql")), c.written);
        if (c.written) {
            EXPECT_EQ(readReleaseValue(path("saved.rql").toStdString(), "title"), "Ёлки");
        }
        // A hidden form keeps what it holds.
        values.set("index", 0);
        // fieldValue() reads the field whose number is under "index" in the shared values. The
        // text is still there after Discard, although isModified() has already gone back to false.
        EXPECT_EQ(form->fieldValue(), c.typed ? "Ёлки" : "");
    }
}

// Being modified is a comparison of the present values with a remembered state, not a flag set by
// the first keystroke. Loading and saving each replace that state.
TEST_F(ReleaseFormChangesTest, ModifiedMeansDifferentFromWhatWasOpenedLoadedOrSaved) {
    writeRelease(folder.path() / "r.rql", "Фильмы", {{"title", "Из файла"}, {"descr", "a\r\nb"}});
    auto form = open();
    form->loadValues(path("r.rql"));
    EXPECT_FALSE(form->isModified()) << "as loaded";

    // The memo now holds three lines, a, b and c, against the two that were loaded.
    form->panel(2)->memo()->appendPlainText(QStringLiteral("c"));
    EXPECT_TRUE(form->isModified());
    // Putting the two loaded lines back is enough to make the form unmodified, with no save in
    // between.
    form->panel(2)->replaceValue(QStringLiteral("a\r\nb"));
    EXPECT_FALSE(form->isModified()) << "typed back to what was loaded";

    // Picking a template is no value of the release file.
    form->templateList()->setCurrentIndex(1);
    EXPECT_FALSE(form->isModified());

    // The file has no genre, so this goes from an empty value to "драма".
    form->panel(1)->comboBox()->setEditText(QStringLiteral("драма"));
    EXPECT_TRUE(form->isModified());
    // loadValues() made r.rql the form's file, so the click writes there without a dialog, and the
    // saved values become the new state to compare with.
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(form->isModified()) << "as saved";
    EXPECT_TRUE(dialogs.calls.empty()) << "the loaded file is saved into directly";
    EXPECT_EQ(readReleaseValue(folder.path() / "r.rql", "genre"), "драма");
}

// Follows the window title through the states of a form: caption alone, a star in front while
// there are unsaved changes, and the file name before the caption once the form has a file.
TEST_F(ReleaseFormChangesTest, SavingGoesToTheFormsFileAndSaysSo) {
    auto form = open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Фильм"));
    relquill::test::typeInto(form->panel(0)->edit(), QStringLiteral("Ёлки"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("*Фильм"));

    // The form adds .rql to a name without an ending, so the value is looked for in first.rql and
    // the title and status show that name.
    dialogs.setNextPath(path("first")); // typed without an ending
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(readReleaseValue(folder.path() / "first.rql", "title"), "Ёлки");
    EXPECT_EQ(form->mediaStatus(), QStringLiteral("Сохранено: first.rql"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("first.rql — Фильм"));

    // Typing continues after the text already there, which is why the file holds "Ёлки2" after the
    // next save.
    relquill::test::typeInto(form->panel(0)->edit(), QStringLiteral("2"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("*first.rql — Фильм"));
    // The key goes to the form as a whole, and Qt matches a window's shortcuts only while that
    // window is active.
    QApplication::setActiveWindow(form.get());
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs.calls.size(), 1u) << "no dialog for the form's own file";
    EXPECT_EQ(boxes.shown.size(), 0u);
    EXPECT_EQ(readReleaseValue(folder.path() / "first.rql", "title"), "Ёлки2");

    // Nothing has changed since the last save, yet Ctrl+Shift+S still asks for a path. The chosen
    // file then becomes the form's own, as the new title shows.
    dialogs.setNextPath(path("second.rql"));
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[1].folder, path("first.rql")) << "starts at the form's file";
    EXPECT_EQ(readReleaseValue(folder.path() / "second.rql", "title"), "Ёлки2");
    EXPECT_EQ(form->windowTitle(), QStringLiteral("second.rql — Фильм"));
    EXPECT_EQ(form->mediaStatus(), QStringLiteral("Сохранено: second.rql"));
}

// Each step is one change and must raise the count by exactly one. The template pick counts here
// too, although it does not make the form modified.
TEST_F(ReleaseFormChangesTest, EveryChangeOfTheMemberIsAnnounced) {
    auto form = open();
    QSignalSpy changed(form.get(), &ReleaseForm::changed);
    relquill::test::typeInto(form->panel(0)->edit(), QStringLiteral("x"));
    EXPECT_EQ(changed.count(), 1);
    form->panel(1)->comboBox()->setEditText(QStringLiteral("драма"));
    EXPECT_EQ(changed.count(), 2);
    relquill::test::typeInto(form->panel(2)->memo(), QStringLiteral("y"));
    EXPECT_EQ(changed.count(), 3);
    form->templateList()->setCurrentIndex(0);
    EXPECT_EQ(changed.count(), 4);
}

TEST_F(ReleaseFormChangesTest, RestoredFormHoldsEverythingAndCountsAsUnsaved) {
    auto form = open();
    // Loading a file that does not exist still makes its path the form's file, so the record has a
    // file to carry although nothing was saved.
    form->loadValues(path("missing.rql"));
    relquill::test::typeInto(form->panel(0)->edit(), QStringLiteral("Ёлки"));
    form->panel(1)->comboBox()->setEditText(QStringLiteral("драма, комедия"));
    // The empty line and the space at the end are there to show that the record keeps text
    // exactly.
    form->panel(2)->replaceValue(QStringLiteral("строка 1\r\n\r\nстрока 3 "));
    form->templateList()->setCurrentIndex(1);
    const RecoveryRecord record = form->recoveryRecord();
    EXPECT_EQ(record.section, "Фильмы");
    EXPECT_EQ(record.extras.templateName, "b.tpl");
    EXPECT_EQ(record.releaseFile, path("missing.rql").toStdString());
    // Must hold before the first value is erased below.
    ASSERT_EQ(record.values.size(), 3u);

    // Fields the section no longer has are left out; fields the record lacks stay empty.
    RecoveryRecord older = record;
    // Removes title and adds an unknown name, so the older record still has three values but only
    // genre and descr fit the section.
    older.values.erase(older.values.begin());
    older.values.emplace_back("gone", "value of a field that is no more");
    auto restored = open();
    restored->restore(record);
    // The strongest check of a round trip: the record taken from the restored form equals the one
    // put in, with its values, template and file path.
    EXPECT_EQ(restored->recoveryRecord(), record);
    EXPECT_TRUE(restored->isModified());
    EXPECT_TRUE(restored->generateButton()->isEnabled());
    EXPECT_EQ(restored->releaseFilePath(), path("missing.rql"));

    auto partly = open();
    partly->restore(older);
    EXPECT_EQ(partly->panel(0)->value(), QString());
    EXPECT_EQ(partly->fieldIdentifiers(), (std::vector<std::string>{"title", "genre", "descr"}));

    // Closing it asks, even though nothing was typed since.
    boxes.setNextSaveAnswer(SaveAnswer::Discard);
    // close() leads to the same question as the cancel button. Of the three open forms only this
    // one is closed, so exactly one box is expected.
    restored->close();
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_FALSE(restored->isModified());
}

// What a member types that windows-1251 cannot hold comes back whole from the release file, and so
// does the rest of the release: the template, the edited post, the media, the torrent, the screenshots.
TEST_F(ReleaseFormChangesTest, SavedAndReopenedReleaseHoldsEveryCharacterAndTheWholeRelease) {
    const QString title = QStringLiteral("Amélie — 海洋 ½ 🎬");
    // The text holds literal "&#65;" and "&#38;#". They must come back as typed, not as "A" or
    // "&#", so whatever stands for characters outside the code page in the file must be told apart
    // from text that merely looks like it.
    const QString descr = QStringLiteral("𝄞 &#65; строка\r\nвторая &#38;#");
    folder.writeText("video.mkv", "not really a film");
    auto form = open();
    form->panel(0)->edit()->insert(title); // as a paste would
    form->panel(2)->replaceValue(descr);
    form->templateList()->setCurrentIndex(1);
    // extras() gives a copy; it is changed here and handed back with setExtras(), then kept as the
    // expected value for every later comparison.
    ReleaseExtras extras = form->extras();
    EXPECT_EQ(extras.templateName, "b.tpl");
    extras.postEdited = true;
    extras.postTitle = title.toStdString();
    extras.postText = "[b]🎬[/b]\n";
    extras.mediaPath = path("video.mkv").toStdString();
    extras.shots = "[img]http://127.0.0.1/1.png[/img]";
    // Created only now, so that the typing above is not counted: setting several extras at once
    // must be announced as one change.
    QSignalSpy changed(form.get(), &ReleaseForm::changed);
    form->setExtras(extras);
    EXPECT_EQ(changed.count(), 1);
    // Sets only the torrent path inside the form, so the expected copy has to follow on the next
    // line.
    form->recordTorrent(path("video.torrent"));
    extras.torrentPath = path("video.torrent").toStdString();
    EXPECT_EQ(form->extras(), extras);

    dialogs.setNextPath(path("whole.rql"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_EQ(form->mediaStatus(), QStringLiteral("Сохранено: whole.rql"));
    EXPECT_TRUE(boxes.shown.empty());

    // A second form, so that everything checked below can only have come from the file.
    auto reopened = open();
    reopened->loadValues(path("whole.rql"));
    EXPECT_EQ(reopened->panel(0)->value(), title);
    EXPECT_EQ(reopened->panel(2)->value(), descr);
    EXPECT_EQ(reopened->templateList()->currentText(), QStringLiteral("b.tpl"));
    EXPECT_TRUE(reopened->generateButton()->isEnabled());
    EXPECT_EQ(reopened->extras(), extras);
    EXPECT_FALSE(reopened->isModified()) << "as loaded";
    ReleaseExtras kept = extras; // the record keeps the form's size besides
    kept.formSize = reopened->recoveryRecord().extras.formSize;
    EXPECT_EQ(reopened->recoveryRecord().extras, kept);

    // Each part of the rest but the template is a change to save.
    ReleaseExtras other = extras;
    // setExtras() also moves the template list to the named template, but as with a pick by hand
    // this leaves the form unmodified.
    other.templateName = "a.tpl";
    reopened->setExtras(other);
    EXPECT_EQ(reopened->templateList()->currentText(), QStringLiteral("a.tpl"));
    EXPECT_FALSE(reopened->isModified());
    // The topic address, in contrast, is stored with the release and counts as a change at once.
    other.topicAddress = "http://127.0.0.1/viewtopic.php?t=1";
    reopened->setExtras(other);
    EXPECT_TRUE(reopened->isModified());

    // A crash record brings it all back too.
    auto restored = open();
    restored->restore(reopened->recoveryRecord());
    EXPECT_EQ(restored->extras(), other);
    EXPECT_EQ(restored->templateList()->currentText(), QStringLiteral("a.tpl"));
}

// A release comes back in a form of the size it was saved or left in, within the screen; a file from
// before sizes were kept, or with a size that is none, opens the form at its usual size. The size is
// no change to save.
TEST_F(ReleaseFormChangesTest, AReopenedReleaseHasItsFormsSizeAgain) {
    auto form = open();
    // Taken before the resize; it is both the base for the larger size and the expected result for
    // sizes that cannot be used.
    const QSize usual = form->size();
    const QSize larger = usual + QSize(120, 90);
    form->resize(larger);
    EXPECT_FALSE(form->isModified());
    dialogs.setNextPath(path("sized.rql"));
    // The form has no file yet, so saveNow() takes the path from the dialog and returns true only
    // once the file is written.
    ASSERT_TRUE(form->saveNow());
    // The size is kept as text, width first: a form of 635 by 449 gives "635x449".
    EXPECT_EQ(readReleaseExtras(path("sized.rql").toStdString()).formSize,
              QStringLiteral("%1x%2").arg(larger.width()).arg(larger.height()).toStdString());

    auto reopened = open();
    reopened->loadValues(path("sized.rql"));
    EXPECT_EQ(reopened->size(), larger);
    EXPECT_EQ(reopened->windowTitle(), QStringLiteral("sized.rql — Фильм"));
    EXPECT_FALSE(reopened->isModified());
    EXPECT_EQ(reopened->extras().formSize, "") << "held by the form itself, not among its extras";

    // Taken after the save, so it holds the same values as the file; the restored form shows the
    // star all the same, because a restored form counts as unsaved.
    RecoveryRecord record = form->recoveryRecord();
    auto restored = open();
    restored->restore(record);
    EXPECT_EQ(restored->size(), larger);
    EXPECT_EQ(restored->windowTitle(), QStringLiteral("*sized.rql — Фильм"));

    const QSize screen = form->screen()->availableGeometry().size();
    // Two kinds of size are told apart. Text that is no usable size, such as "-5x300" or
    // "100001x400", is dropped whole for the usual size, while a readable one is fitted:
    // "20000x20000" shrinks to the screen and "10x10" grows to the minimum.
    const struct {
        const char* name;
        std::string size;
        QSize expected;
    } cases[] = {
        {"none kept", "", usual},
        {"not a size", "wide", usual},
        {"negative", "-5x300", usual},
        {"beyond any screen", "100001x400", usual},
        {"larger than the screen", "20000x20000", screen},
        {"below the minimum", "10x10", form->minimumSize()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        record.extras.formSize = c.size;
        auto other = open();
        other->restore(record);
        EXPECT_TRUE(other->size().width() <= c.expected.width() &&
                    other->size().height() <= c.expected.height())
            << other->size().width() << "x" << other->size().height();
        // The lower bound for the screen case, which has no exact check: a form fitted to the
        // screen must not end up narrower than the usual width, or than the screen if that is
        // smaller.
        EXPECT_GE(other->size().width(), std::min(c.expected.width(), usual.width()));
        // frameGeometry() includes the window frame, so the whole window has to fit, not just its
        // contents.
        EXPECT_TRUE(other->screen()->availableGeometry().contains(other->frameGeometry()));
        // Here the window may be smaller than the screen area, since its frame needs room too; the
        // other rows must match exactly.
        if (std::string(c.name) != "larger than the screen") {
            EXPECT_EQ(other->size(), c.expected);
        }
    }
}

// Half of a UTF-16 pair (pasted from a broken source) cannot be saved: the member is told, nothing is
// written and the form still counts as unsaved.
TEST_F(ReleaseFormChangesTest, TextThatCannotBeKeptIsNeverSaved) {
    auto form = open();
    // A low surrogate with no high one before it, placed between two letters.
    form->panel(2)->replaceValue(QStringLiteral("a") + QChar(0xDC00) + QStringLiteral("b"));
    dialogs.setNextPath(path("broken.rql"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The message names the field by its caption from null.ini, so the member can find it.
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("Релиз не сохранён.\nполе «Описание»")));
    // Empties the first bad field, so that the next refusal can only be about title.
    form->panel(2)->replaceValue(QString());
    boxes.shown.clear();

    // A high surrogate with nothing after it: the check must also catch a pair cut off by the end
    // of the text.
    form->panel(0)->replaceValue(QStringLiteral("Ёлки ") + QChar(0xD83C)); // at the very end
    dialogs.setNextPath(path("broken.rql"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("Релиз не сохранён.\nполе «Название»")))
        << boxes.shown[0].text.toStdString();
    // Covers both clicks: the text is checked before the save dialog opens, so neither of the
    // paths prepared above was used.
    EXPECT_TRUE(dialogs.calls.empty()) << "told before any question";
    EXPECT_FALSE(QFile::exists(path("broken.rql")));
    EXPECT_NE(form->mediaStatus(), QStringLiteral("Сохранено: broken.rql"));
    EXPECT_TRUE(form->isModified());
    // The direct call is refused as well and reports it by returning false.
    EXPECT_FALSE(form->saveNow());
}

} // namespace
