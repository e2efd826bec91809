/*
 * Opens ReleaseForm on small section packs written to disk and checks its layout, field
 * navigation, template list, value picker, rules button and handling of incomplete packs. Opening
 * a section reads conf.ini and the section's null.ini, builds one panel per field and shows one of
 * them at a time. The forms of a test share the named values: opening writes the section's folder
 * there, and fieldValue() reads the field number from there. Pages, documents and message boxes
 * end in fakes whose records pile up across the forms of a test unless they are cleared.
 */
#include "form_fixture.h"

#include "core/ini_file.h"

#include "generator/field_panel.h"
#include "generator/release_file.h"
#include "generator/release_form.h"
#include "generator/value_picker.h"
#include "support/fake_platform.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

using namespace relquill;
using relquill::test::CurrentFolderGuard;
using relquill::test::FakeShellOpener;
using relquill::test::ProgramFolder;

namespace {

// Two sections: films with four fields of every kind, music with one field.
class ReleaseFormTest : public ::testing::Test {
protected:
    // Besides the two usable sections there are two that lead nowhere: Empty names a folder that
    // does not exist and File names a plain file. Both are opened by the test of broken sections.
    ReleaseFormTest() {
        folder.writeText("release/conf.ini",
                         "[Фильмы]\r\nDir=кино\r\nCaption=Фильм\r\nAuthor=Вася\r\nRules=http://rules/\r\n"
                         "URL=http://new/\r\nMask=%title%\r\n"
                         "[Музыка]\r\nDir=music\r\nRules=rules.txt\r\n"
                         "[Empty]\r\nDir=nothing\r\n"
                         "[File]\r\nDir=plain.txt\r\n");
        // The type of the last field is "Word" with a capital letter, which does not count as
        // "word": the field gets a panel and a place in the list but no input control, and its
        // value stays empty.
        folder.writeText("release/кино/null.ini",
                         "[title]\r\nName=Название\r\nType=word\r\n"
                         "[genre]\r\nName=Жанр\r\nType=combobox\r\nFile=genres.txt\r\nMultiple=1\r\n"
                         "[descr]\r\nName=Описание\r\nType=text\r\nHint=a/r/nb\r\n"
                         "[odd]\r\nName=Странное\r\nType=Word\r\n");
        folder.writeText("release/кино/genres.txt", "драма\r\nкомедия\r\n");
        // One Latin and one Cyrillic name fix the expected order, zeta.tpl before альфа.tpl; the
        // folder beside them must not appear in the list.
        folder.writeText("release/кино/tpl/zeta.tpl", "{blank}=z");
        folder.writeText("release/кино/tpl/альфа.tpl", "{blank}=a");
        folder.makeFolder("release/кино/tpl/folder");
        folder.writeText("release/music/null.ini", "[artist]\r\nName=Artist\r\nType=word\r\n");
        folder.writeText("release/music/tpl/only.tpl", "x");
        folder.writeText("release/plain.txt", "not a folder");
        folder.writeText("rules.txt", "rules");
        values.set("curdir", folder.pathText());
    }

    // The form is shown before the section is opened, because the panel checks use isVisible(),
    // which is false for every child of a hidden window.
    std::unique_ptr<ReleaseForm> open(const QString& section) {
        auto form = std::make_unique<ReleaseForm>(values, shell, dialogs, boxes);
        form->show();
        form->openForSection(section);
        return form;
    }

    // Counts the panels really on screen. The form must keep exactly one visible, so tests compare
    // the result with 1 after each way of moving between fields.
    static int visiblePanels(const ReleaseForm& form) {
        int count = 0;
        for (int i = 0; i < form.fieldCount(); ++i)
            count += form.panel(i)->isVisible() ? 1 : 0;
        return count;
    }

    // The list starts at index -1, so setting even index 0 is a change and counts as a pick.
    static void pickTemplate(ReleaseForm& form, int index) { form.templateList()->setCurrentIndex(index); }

    // Built first and therefore destroyed last, after the folder and the values that the forms
    // work with.
    CurrentFolderGuard guard;
    ProgramFolder folder;
    NamedValues values;
    FakeShellOpener shell;
    relquill::test::FakeFileDialogs dialogs;
    relquill::test::FakeMessageBoxes boxes;
};

} // namespace

TEST_F(ReleaseFormTest, OpensAsTheSectionDescribes) {
    auto form = open(QStringLiteral("Фильмы"));
    EXPECT_EQ(form->size(), QSize(515, 359)) << "523 x 386 with a sizing frame";
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Фильм"));
    EXPECT_EQ(form->statusText(), QStringLiteral("модуль by Вася"));
    EXPECT_EQ(form->fieldIdentifiers(), (std::vector<std::string>{"title", "genre", "descr", "odd"}));
    ASSERT_EQ(form->fieldList()->count(), 4);
    EXPECT_EQ(form->fieldList()->item(1)->text(), QStringLiteral("Жанр"));
    EXPECT_EQ(form->fieldList()->currentRow(), 0);
    EXPECT_EQ(form->shownField(), 0);
    EXPECT_EQ(visiblePanels(*form), 1);
    EXPECT_TRUE(form->panel(0)->isVisible());
    EXPECT_EQ(form->splitter()->handleWidth(), 2);
    // A QSplitter's handle 0 is always hidden; number 1 is the one between the field list and the
    // panels. It is painted to an image, and the pixel in its middle must be the expected grey.
    const QImage handle = form->splitter()->handle(1)->grab().toImage();
    EXPECT_EQ(handle.pixelColor(handle.width() / 2, handle.height() / 2), QColor(192, 192, 192));
    EXPECT_EQ(form->fieldList()->width(), 200);
    // Positions are exact pixels. The template list, for example, runs from 244 to 389, which
    // leaves a gap of 10 before the button at 399.
    EXPECT_EQ(form->rulesButton()->geometry(), QRect(4, 4, 70, 23));
    EXPECT_EQ(form->templateList()->geometry(), QRect(244, 4, 145, 23));
    EXPECT_EQ(form->generateButton()->geometry(), QRect(399, 4, 80, 23));
    const QPushButton* generate = form->generateButton();
    // With a button 80 wide the caption may take 76 pixels, leaving 2 on each side.
    EXPECT_LE(QFontMetrics(generate->font()).horizontalAdvance(generate->text()), generate->width() - 4)
        << "the caption is not cut off in a wider fallback font";
    EXPECT_EQ(form->sectionName(), "Фильмы");
    EXPECT_EQ(form->titleMask(), "%title%");
    EXPECT_EQ(form->newTopicAddress(), "http://new/");
    // Opening a section publishes its folder in the shared values, where the form opened last
    // wins.
    EXPECT_EQ(values.text("release_dir"), "кино");
    // Once a form is open, the current folder is the program folder, which is what makes relative
    // template paths usable. canonical() resolves links in the temporary path, so that both sides
    // are spelled alike.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(folder.path()));
    // The panel fills the area right of the field list.
    EXPECT_EQ(form->panel(0)->width(), form->panel(0)->parentWidget()->width());
}

TEST_F(ReleaseFormTest, TemplateListEnablesGenerateOnlyAfterAPick) {
    auto form = open(QStringLiteral("Фильмы"));
    ASSERT_EQ(form->templateList()->count(), 2); // files only, alphabetical
    EXPECT_EQ(form->templateList()->itemText(0), QStringLiteral("zeta.tpl"));
    EXPECT_EQ(form->templateList()->itemText(1), QStringLiteral("альфа.tpl"));
    // Nothing is chosen at the start, so there is no template path and the generate button is off.
    EXPECT_EQ(form->templateList()->currentIndex(), -1);
    EXPECT_FALSE(form->generateButton()->isEnabled());
    EXPECT_EQ(form->templatePath(), "");

    pickTemplate(*form, 1);
    EXPECT_TRUE(form->generateButton()->isEnabled());
    // The path is relative to the program folder and is put together from the section's folder and
    // the picked name.
    EXPECT_EQ(form->templatePath(), "release/кино/tpl/альфа.tpl");

    QSignalSpy generate(form.get(), &ReleaseForm::generateRequested);
    // The click does two things: it emits generateRequested once and minimizes the form.
    QTest::mouseClick(form->generateButton(), Qt::LeftButton);
    EXPECT_EQ(generate.count(), 1);
    EXPECT_TRUE(form->isMinimized());

    // After generating, a click in the list still leaves exactly one panel visible.
    form->showNormal();
    // Selecting a row must hide the panel shown before as well as show the new one, and
    // navigationPosition() must follow the list.
    form->fieldList()->setCurrentRow(2);
    EXPECT_EQ(visiblePanels(*form), 1);
    EXPECT_TRUE(form->panel(2)->isVisible());
    EXPECT_EQ(form->navigationPosition(), 2);

    auto music = open(QStringLiteral("Музыка"));
    ASSERT_EQ(music->templateList()->count(), 1);
    EXPECT_FALSE(music->generateButton()->isEnabled()); // one name is still not a pick
}

// Opening the second form overwrites "release_dir" in the shared values. The first form must still
// build its template path and title mask from its own copy of the section, not from that value.
TEST_F(ReleaseFormTest, TwoFormsKeepTheirOwnSections) {
    auto films = open(QStringLiteral("Фильмы"));
    auto music = open(QStringLiteral("Музыка"));
    pickTemplate(*films, 0);
    pickTemplate(*music, 0);
    EXPECT_EQ(films->templatePath(), "release/кино/tpl/zeta.tpl");
    EXPECT_EQ(music->templatePath(), "release/music/tpl/only.tpl");
    EXPECT_EQ(films->section().releaseDir, "кино");
    EXPECT_EQ(films->titleMask(), "%title%");
    // Shows that the shared value really did change under the first form, so the checks above mean
    // something.
    EXPECT_EQ(values.text("release_dir"), "music");
}

TEST_F(ReleaseFormTest, NavigationWrapsAroundWithTheKeys) {
    auto form = open(QStringLiteral("Фильмы"));
    // Looks the control up at each call, by field number.
    auto edit = [&](int i) { return form->panel(i)->inputControl(); };
    QTest::keyClick(edit(0), Qt::Key_Up); // first field, previous: the last one
    EXPECT_EQ(form->shownField(), 3);
    EXPECT_EQ(form->fieldList()->currentRow(), 3);
    EXPECT_EQ(visiblePanels(*form), 1);

    // Choosing a row in the list moves the form back to field 0, where the next key is pressed.
    form->fieldList()->setCurrentRow(0);
    // Down goes from 0 to 1 and Return from 1 to 2, so both keys mean "next field" in single-line
    // controls.
    QTest::keyClick(edit(0), Qt::Key_Down);
    QTest::keyClick(edit(1), Qt::Key_Return);
    EXPECT_EQ(form->shownField(), 2);
    // In the multi-line field the plain arrow is needed to move the cursor between lines, so the
    // way to the next field is Ctrl+Down.
    QTest::keyClick(edit(2), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(form->shownField(), 3);
    // The field of no kind has no control to press keys in; the list moves on from there.
    form->fieldList()->setCurrentRow(3);
    // The field without a control is left through the list, since no key can be sent to it; the
    // next Down must start from 0 and reach 1, not continue from 3.
    form->fieldList()->setCurrentRow(0);
    QTest::keyClick(edit(0), Qt::Key_Down);
    EXPECT_EQ(form->shownField(), 1);
    EXPECT_TRUE(form->panel(1)->isVisible());
    EXPECT_EQ(visiblePanels(*form), 1);

    // The new field's input control gets the keyboard focus; Tab leaves the field for the form's next
    // control and keeps the field shown.
    QApplication::setActiveWindow(form.get());
    // QApplication::focusWidget() reports the focus of the active window, so the form must be
    // active before focus is compared.
    form->activateWindow();
    form->fieldList()->setCurrentRow(0);
    QTest::keyClick(edit(0), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), edit(1));
    QTest::keyClick(edit(1), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), edit(2));
    // Tab in the multi-line field must move the focus out rather than put a tab character into the
    // text, and it must not change the shown field as the arrow keys do.
    QTest::keyClick(edit(2), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), edit(3));
    EXPECT_EQ(form->shownField(), 2);

    // Last field, next: the first one.
    auto music = open(QStringLiteral("Музыка"));
    // With a single field, next and previous both wrap to the same number 0. The panel must not be
    // hidden in the process, as could happen if the old panel were hidden after the new one is
    // shown.
    QTest::keyClick(music->panel(0)->inputControl(), Qt::Key_Down);
    EXPECT_EQ(music->shownField(), 0);
    QTest::keyClick(music->panel(0)->inputControl(), Qt::Key_Up);
    EXPECT_EQ(music->shownField(), 0);
    EXPECT_TRUE(music->panel(0)->isVisible());
}

// From the field list, Tab goes into the field shown beside it (its box, then its "+"), and Shift+Tab
// comes back the same way.
TEST_F(ReleaseFormTest, TabGoesFromTheFieldListIntoTheShownField) {
    // Field 1 is used because its panel has two stops, the box and the "+" button, so the order
    // inside the panel is checked too.
    auto form = open(QStringLiteral("Фильмы"));
    QApplication::setActiveWindow(form.get());
    form->activateWindow();
    form->fieldList()->setCurrentRow(1);
    // Selecting a row is not relied on to place the focus; the walk has to start from the list
    // itself.
    form->fieldList()->setFocus();
    QWidget* box = form->panel(1)->inputControl();
    QPushButton* plus = form->panel(1)->plusButton();
    ASSERT_NE(plus, nullptr);
    QTest::keyClick(form->fieldList(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), box);
    // The key goes to whatever has the focus, which the line before has just shown to be the box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), plus);
    QTest::keyClick(plus, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), box);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    // The way back ends at the list with field 1 still shown, so walking through the controls does
    // not count as moving between fields.
    EXPECT_EQ(QApplication::focusWidget(), form->fieldList());
    EXPECT_EQ(form->shownField(), 1);
}

TEST_F(ReleaseFormTest, FieldValuesThroughIndexAndLoadValues) {
    auto form = open(QStringLiteral("Фильмы"));
    const std::filesystem::path rql = folder.path() / "r.rql";
    // The file leaves out genre, ends descr with a line break and gives a value to the field of no
    // kind; each of these has its own expected result below.
    ASSERT_TRUE(writeRelease(rql, "Фильмы", {{"title", "Ёлки"}, {"descr", "a\r\nb\r\n"}, {"odd", "x"}}));
    // A field other than the first is chosen before loading, so that a jump back to 0 would be
    // noticed.
    form->fieldList()->setCurrentRow(2);
    form->loadValues(QString::fromStdString(rql.string()));
    EXPECT_EQ(form->shownField(), 2); // loading does not move
    EXPECT_EQ(form->releaseFilePath(), QString::fromStdString(rql.string()));

    // In field order: title as written, genre empty because the file has none, descr without its
    // final line break, and odd empty because it has no control to hold the "x".
    const std::vector<std::string> expected = {"Ёлки", "", "a\r\nb", ""};
    // The loop goes one step past both ends: with "index" at -1 or 4 fieldValue() must give an
    // empty string. The range test in the next lines keeps those two numbers from indexing
    // expected.
    for (int i = -1; i <= 4; ++i) {
        values.set("index", i);
        const std::string want = i >= 0 && i < 4 ? expected[static_cast<std::size_t>(i)] : "";
        EXPECT_EQ(form->fieldValue(), want) << i;
    }
    EXPECT_EQ(form->shownField(), 2); // reading does not move either

    // The "+" of the combobox field opens the form's value picker on the field's list; its answer goes
    // back to that field.
    QSignalSpy pick(form.get(), &ReleaseForm::pickRequested);
    // The "+" belongs to the panel of field 1, which has to be on screen to be clicked.
    form->fieldList()->setCurrentRow(1);
    QTest::mouseClick(form->panel(1)->plusButton(), Qt::LeftButton);
    ASSERT_EQ(pick.count(), 1);
    // The signal carries the path of the field's list; only its end is compared, as the part
    // before it depends on the temporary folder.
    EXPECT_TRUE(pick.at(0).at(0).toString().endsWith(QStringLiteral("release/кино/genres.txt")));
    ValuePicker* picker = form->valuePicker();
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->values(), (QStringList{QStringLiteral("драма"), QStringLiteral("комедия")}));
    auto* list = picker->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    // An item view gets its mouse events through its viewport, so the clicks go there, at the
    // middle of each row. The field has Multiple=1, so the second click adds to the first instead
    // of replacing it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    // Accepting sends the choice back to the field, where the two values are joined by a comma and
    // a space: "драма, комедия".
    picker->accept();
    values.set("index", 1);
    EXPECT_EQ(form->fieldValue(), "драма, комедия");
}

TEST_F(ReleaseFormTest, ButtonsRulesSaveCancel) {
    auto films = open(QStringLiteral("Фильмы"));
    QTest::mouseClick(films->rulesButton(), Qt::LeftButton);
    EXPECT_EQ(shell.urls, QStringList{"http://rules/"});
    auto music = open(QStringLiteral("Музыка"));
    QTest::mouseClick(music->rulesButton(), Qt::LeftButton);
    // A relative Rules entry is resolved against the program folder and reaches the viewer as a
    // full path.
    EXPECT_EQ(shell.documents, QStringList{QString::fromStdString(
                                   std::filesystem::canonical(folder.path() / "rules.txt").string())});
    auto empty = open(QStringLiteral("Empty"));
    QTest::mouseClick(empty->rulesButton(), Qt::LeftButton);
    // All three forms share this shell. One page and one document were opened before, so a total
    // of 2 means that the section without Rules opened nothing.
    EXPECT_EQ(shell.urls.size() + shell.documents.size(), 2);

    // "сохранить" writes the form's values where the member chose.
    films->panel(0)->setValue("Ёлки");
    // The name is already complete, so the same path can be used to read the file back.
    const QString rql = QString::fromStdString((folder.path() / "saved.rql").string());
    dialogs.setNextPath(rql);
    QTest::mouseClick(films->saveButton(), Qt::LeftButton);
    // The section's name is stored in the file along with the field values.
    EXPECT_EQ(readReleaseSection(rql.toStdString()), "Фильмы");
    EXPECT_EQ(readReleaseValue(rql.toStdString(), "title"), "Ёлки");

    // Changed since the save: "отмена" asks first, naming the file; given up, the form hides and keeps
    // its values.
    films->panel(0)->replaceValue("kept");
    // The answer must be set before the click, because the question is put and answered inside it.
    boxes.setNextSaveAnswer(MessageBoxes::SaveAnswer::Discard);
    QTest::mouseClick(films->cancelButton(), Qt::LeftButton);
    // These boxes are not cleared in this test, so a count of 1 also shows that neither the rules
    // button of the section without Rules nor the save put up a message.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Сохранить изменения в релизе «saved.rql»?"));
    EXPECT_FALSE(films->isVisible());
    values.set("index", 0);
    EXPECT_EQ(films->fieldValue(), "kept");
}

// Each row writes its Rules entry into a one-section conf.ini, opens a new form and clicks the
// rules button. One of three things must follow: a page, a document or a refusal.
TEST_F(ReleaseFormTest, RulesOpenOnlyWebPagesAndDocumentsInsideTheProgramFolder) {
    folder.writeText("help/rules.htm", "<p>rules</p>");
    folder.writeText("run.sh", "#!/bin/sh");
    // Used to build an absolute path that does lie inside the program folder, to show that the
    // place alone does not make an entry acceptable.
    const std::string inside = folder.pathText();
    struct Case {
        std::string rules;
        QString url;      // what the browser gets
        QString document; // what the viewer gets, relative to the program folder
    };
    const Case cases[] = {
        {"http://tarnhall.example/rules", "http://tarnhall.example/rules", {}},
        {"www.tarnhall.example/rules", "http://www.tarnhall.example/rules", {}},
        {"help/rules.htm", {}, "help/rules.htm"},
        {"release/../rules.txt", {}, "rules.txt"},
        {"file:///etc/passwd", {}, {}},
        {"smb://server/share/rules.txt", {}, {}},
        {"/etc/passwd", {}, {}},
        {"../../../../etc/hosts", {}, {}},
        {inside + "/config.ini", {}, {}},
        {"config.ini", {}, {}},
        {"run.sh", {}, {}},
        {"missing.txt", {}, {}},
    };
    for (const Case& c : cases) {
        folder.writeText("release/conf.ini", "[Правила]\r\nDir=music\r\nRules=" + c.rules + "\r\n");
        // The same file is rewritten in every pass, so what was read from it earlier has to be
        // dropped before the next form is opened.
        ini::forget(folder.path() / "release/conf.ini");
        // The records would otherwise carry over from the previous row, and the comparisons below
        // expect this row's results only.
        shell.urls.clear();
        shell.documents.clear();
        boxes.shown.clear();
        auto form = open(QString::fromUtf8("Правила"));
        QTest::mouseClick(form->rulesButton(), Qt::LeftButton);
        EXPECT_EQ(shell.urls, c.url.isEmpty() ? QStringList() : QStringList{c.url}) << c.rules;
        // canonical() requires the file to exist, so it is called only for rows that expect a
        // document.
        const QStringList documents =
            c.document.isEmpty()
                ? QStringList()
                : QStringList{QString::fromStdString(
                      std::filesystem::canonical(folder.path() / c.document.toStdString()).string())};
        EXPECT_EQ(shell.documents, documents) << c.rules;
        // With neither a page nor a document expected, there must be exactly one message, and it
        // must quote the entry as written; a row that opens something must show none.
        const bool refused = c.url.isEmpty() && c.document.isEmpty();
        ASSERT_EQ(boxes.shown.size(), refused ? 1u : 0u) << c.rules;
        if (refused) {
            EXPECT_TRUE(boxes.shown[0].text.contains(QString::fromStdString(c.rules))) << c.rules;
        }
    }
}

TEST_F(ReleaseFormTest, MarkupInASectionPackIsShownAsWritten) {
    // Taken as rich text, the picture would be read from /dev/zero until memory runs out.
    const std::string picture = "<img src=\"/dev/zero\">";
    // The same markup is placed in each text a pack can put on the form here: the author in the
    // status line, a field's name and its hint.
    folder.writeText("release/conf.ini", "[Markup]\r\nDir=markup\r\nAuthor=" + picture + "\r\n");
    folder.writeText("release/markup/null.ini",
                     "[a]\r\nName=" + picture + "\r\nType=word\r\nHint=<b>bold</b>" + picture + "\r\n");
    ini::forget(folder.path() / "release/conf.ini");
    auto form = open(QStringLiteral("Markup"));
    ASSERT_EQ(form->fieldCount(), 1);
    // The form gives out the status text but not its label, so the label is found by comparing the
    // texts of all labels, nested ones included.
    const QLabel* status = nullptr;
    for (const QLabel* label : form->findChildren<QLabel*>())
        status = label->text() == form->statusText() ? label : status;
    const QList<const QLabel*> labels = {form->panel(0)->captionLabel(), form->panel(0)->helpLabel()};
    EXPECT_EQ(form->statusText(), QString::fromStdString("модуль by " + picture));
    EXPECT_EQ(labels[0]->text(), QString::fromStdString(picture));
    EXPECT_EQ(labels[1]->text(), QString::fromStdString("<b>bold</b>" + picture));
    // status is still null if no label matched, and the ASSERT stops the test before it is used.
    for (const QLabel* label : labels + QList<const QLabel*>{status}) {
        ASSERT_NE(label, nullptr);
        // Equal text alone proves little, since a QLabel returns its source text in any format.
        // With its default format Qt guesses from the contents whether to render markup, so plain
        // text has to be set explicitly.
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
    form->grab(); // painted as plain text: nothing is loaded
}

TEST_F(ReleaseFormTest, BrokenSectionsGiveEmptyForms) {
    // Three ways for a section to have no fields: its folder is missing, its Dir is a file, or
    // conf.ini has no such section.
    for (const QString& section :
         {QStringLiteral("Empty"), QStringLiteral("File"), QStringLiteral("Nowhere")}) {
        auto form = open(section);
        EXPECT_EQ(form->fieldCount(), 0);
        EXPECT_EQ(form->templateList()->count(), 0);
        EXPECT_FALSE(form->generateButton()->isEnabled());
        EXPECT_TRUE(form->fieldIdentifiers().empty());
        values.set("index", 0);
        // Even index 0 is out of range in a form without fields and must give an empty value.
        EXPECT_EQ(form->fieldValue(), "");
        // There is nothing to check afterwards; loading a file that does not exist into a form
        // without panels just has to return.
        form->loadValues(QStringLiteral("/nonexistent.rql"));
    }
    // Opening again replaces the fields of the first opening.
    auto form = open(QStringLiteral("Фильмы"));
    // The same form goes from four fields to one. Both the panels and the list rows must be
    // replaced, not added to, and the one new panel must be shown.
    form->openForSection(QStringLiteral("Музыка"));
    EXPECT_EQ(form->fieldCount(), 1);
    EXPECT_EQ(form->fieldList()->count(), 1);
    EXPECT_EQ(visiblePanels(*form), 1);
}
