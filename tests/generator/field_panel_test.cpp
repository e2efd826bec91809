/*
 * Drives FieldPanel, the editor of a single field, through its own controls, with keys, clicks and
 * pastes as well as direct calls. Each test gets a definition from field(), passes it to init()
 * with a temporary program folder, and then checks value(), the geometry or the signals. Tests
 * share no panel or folder, but the paste rows of the limit test overwrite the application's
 * clipboard. The exact pixel numbers and texts expected here fix the panel's layout and wording,
 * so a change to either must be made in both places.
 */
#include "form_fixture.h"

#include "generator/field_model.h"
#include "generator/field_panel.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace relquill;
using relquill::test::ProgramFolder;

namespace {

// An empty kind stands for a definition without a usable control; multiple asks for the plus
// button and list names the file behind a combo box. The caption and the two-line help are fixed
// because the layout test compares them literally.
FieldDefinition field(std::optional<FieldKind> kind, bool multiple = false, std::string list = {}) {
    // The values go by position, so they must follow the member order of FieldDefinition; a test
    // that needs a further member, such as media, sets it on the returned copy.
    return {"id", "Caption", kind, "one\r\ntwo", multiple, std::move(list)};
}

} // namespace

// Both signals are counted for every row, so a key that fires the wrong one, or fires twice on
// press and release, fails as well as a key that does nothing.
TEST(FieldPanel, KeyboardTable) {
    enum Event { None, Next, Previous };
    // A word line gives up both arrows and Enter for moving between fields. A combo box keeps the
    // arrows and moves on only at Enter. A memo needs plain arrows and Enter for editing, so it
    // moves only when Ctrl is held.
    const struct {
        FieldKind kind;
        int key;
        Qt::KeyboardModifiers modifiers;
        Event event;
    } cases[] = {
        {FieldKind::Word, Qt::Key_Down, {}, Next},
        {FieldKind::Word, Qt::Key_Down, Qt::ControlModifier, Next},
        {FieldKind::Word, Qt::Key_Up, {}, Previous},
        {FieldKind::Word, Qt::Key_Up, Qt::ShiftModifier, Previous},
        {FieldKind::Word, Qt::Key_Return, {}, Next},
        {FieldKind::Word, Qt::Key_Enter, Qt::KeypadModifier, Next},
        // Tab and Shift+Tab move the focus through the window's controls, not to another field.
        {FieldKind::Word, Qt::Key_Tab, {}, None},
        {FieldKind::Word, Qt::Key_Backtab, Qt::ShiftModifier, None},
        {FieldKind::Word, Qt::Key_Left, {}, None},
        {FieldKind::Combobox, Qt::Key_Return, {}, Next},
        {FieldKind::Combobox, Qt::Key_Tab, {}, None},
        {FieldKind::Combobox, Qt::Key_Backtab, Qt::ShiftModifier, None},
        {FieldKind::Combobox, Qt::Key_Down, {}, None},
        {FieldKind::Combobox, Qt::Key_Up, {}, None},
        {FieldKind::Text, Qt::Key_Down, Qt::ControlModifier, Next},
        {FieldKind::Text, Qt::Key_Up, Qt::ControlModifier, Previous},
        {FieldKind::Text, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier, Next},
        {FieldKind::Text, Qt::Key_Tab, {}, None},
        {FieldKind::Text, Qt::Key_Backtab, Qt::ShiftModifier, None},
        {FieldKind::Text, Qt::Key_Down, {}, None},
        {FieldKind::Text, Qt::Key_Up, {}, None},
        {FieldKind::Text, Qt::Key_Return, {}, None},
    };
    ProgramFolder folder;
    for (const auto& c : cases) {
        // A fresh panel for each row keeps text, focus or a moved cursor from one key out of the
        // next.
        FieldPanel panel;
        panel.resize(300, 300);
        panel.init(field(c.kind), folder.path());
        panel.showField();
        // The spies are attached after showField(), so signals sent during the set-up would not be
        // counted as answers to the key.
        QSignalSpy next(&panel, &FieldPanel::nextField);
        QSignalSpy previous(&panel, &FieldPanel::previousField);
        QTest::keyClick(panel.inputControl(), static_cast<Qt::Key>(c.key), c.modifiers);
        const std::string label = std::to_string(static_cast<int>(c.kind)) + "/" + std::to_string(c.key);
        EXPECT_EQ(next.count(), c.event == Next ? 1 : 0) << label;
        EXPECT_EQ(previous.count(), c.event == Previous ? 1 : 0) << label;
    }
}

// The keys leave two line breaks in the memo, one between the letters and one at the end. value()
// writes the first as \r\n and drops the last, which gives "a\r\nb".
TEST(FieldPanel, EnterInTheMemoStillBreaksTheLineAndEnterInTheComboAddsNothing) {
    ProgramFolder folder;
    FieldPanel memo;
    memo.init(field(FieldKind::Text), folder.path());
    QTest::keyClicks(memo.memo(), "a");
    QTest::keyClick(memo.memo(), Qt::Key_Return);
    QTest::keyClicks(memo.memo(), "b");
    QTest::keyClick(memo.memo(), Qt::Key_Return);
    EXPECT_EQ(memo.value(), QStringLiteral("a\r\nb"));

    FieldPanel combo;
    combo.init(field(FieldKind::Combobox), folder.path());
    QTest::keyClicks(combo.comboBox(), "typed");
    QTest::keyClick(combo.comboBox(), Qt::Key_Return);
    // An editable QComboBox by default adds the typed text to its list at Enter; a count of 0
    // shows that this is turned off while the text itself stays.
    EXPECT_EQ(combo.comboBox()->count(), 0);
    EXPECT_EQ(combo.value(), QStringLiteral("typed"));
}

TEST(FieldPanel, LayoutAndWidthRule) {
    ProgramFolder folder;
    // The blank middle line has to survive as an entry of its own, and the final line break must
    // not add a fourth. The Cyrillic letter shows that the list is decoded from windows-1251.
    folder.writeText("release/d/list.txt", "x\r\n\r\nу\r\n");
    // The height of the row without a kind is not read, as that row has no control to measure.
    const struct {
        std::optional<FieldKind> kind;
        int controlHeight;
    } cases[] = {{FieldKind::Word, 20}, {FieldKind::Combobox, 21}, {FieldKind::Text, 175}, {std::nullopt, 0}};
    for (const auto& c : cases) {
        FieldPanel panel;
        panel.resize(400, 300);
        // The plus button is asked for in every row, so it must appear even where there is no
        // input control.
        panel.init(field(c.kind, true, c.kind == FieldKind::Combobox ? "release/d/list.txt" : ""),
                   folder.path());
        panel.show();
        EXPECT_EQ(panel.captionLabel()->geometry(), QRect(0, 0, 400, 17));
        EXPECT_EQ(panel.captionLabel()->text(), QStringLiteral("Caption"));
        EXPECT_EQ(panel.helpLabel()->text(), QStringLiteral("one\r\ntwo"));
        EXPECT_TRUE(panel.plusButton()->isVisible());
        if (c.kind) {
            QWidget* control = panel.inputControl();
            EXPECT_EQ(control->geometry(), QRect(30, 27, 340, c.controlHeight));
            // The hint starts 10 pixels below the control: at 57 for a word line (27 + 20 + 10),
            // at 58 for a combo box and at 212 for a memo.
            EXPECT_EQ(panel.helpLabel()->geometry(), QRect(30, 27 + c.controlHeight + 10, 340, 152));
            // Only the width follows the panel, less 30 pixels at either side: 400 gives 340 and
            // 600 gives 540.
            panel.resize(600, 300);
            EXPECT_EQ(control->geometry(), QRect(30, 27, 540, c.controlHeight));
            EXPECT_EQ(panel.helpLabel()->width(), 540);
            // Only the control of the field's kind is there.
            int present = 0;
            // The accessors of the other kinds may return null, so the pointer is tested before
            // visibility.
            for (QWidget* w : {static_cast<QWidget*>(panel.edit()), static_cast<QWidget*>(panel.comboBox()),
                               static_cast<QWidget*>(panel.memo())})
                present += w && w->isVisible() ? 1 : 0;
            EXPECT_EQ(present, 1);
        } else {
            EXPECT_EQ(panel.helpLabel()->y(), 10);
            EXPECT_FALSE(panel.edit() || panel.comboBox() || panel.memo());
            // With no control to hold it, a value is dropped and value() stays empty.
            panel.setValue("x");
            EXPECT_EQ(panel.value(), QString());
        }
        if (c.kind == FieldKind::Combobox) {
            // The panel is 600 wide by now, so the button stands at 540 + 35 = 575, 5 pixels past
            // the control's right edge at 570, and still ends inside the panel.
            EXPECT_EQ(panel.plusButton()->geometry(), QRect(panel.comboBox()->width() + 35, 27, 21, 21));
            ASSERT_EQ(panel.comboBox()->count(), 3);
            EXPECT_EQ(panel.comboBox()->itemText(1), QString());
            EXPECT_EQ(panel.comboBox()->itemText(2), QStringLiteral("у"));
            EXPECT_EQ(panel.value(), QString()); // a filled list picks nothing by itself
        }
    }
}

TEST(FieldPanel, PlusRaisesPickWithTheListPathAndSetPickedFillsTheLine) {
    ProgramFolder folder;
    FieldPanel combo;
    // The list file is not created in this test: the signal carries the full path under the
    // program folder whether or not the file is there.
    combo.init(field(FieldKind::Combobox, true, "release/d/genres.txt"), folder.path());
    combo.show();
    QSignalSpy pick(&combo, &FieldPanel::pickRequested);
    QTest::mouseClick(combo.plusButton(), Qt::LeftButton);
    ASSERT_EQ(pick.count(), 1);
    EXPECT_EQ(pick.at(0).at(0).toString(),
              QString::fromStdString((folder.path() / "release/d/genres.txt").string()));
    combo.setValue("old");
    combo.setPicked("a, b");
    EXPECT_EQ(combo.value(), QStringLiteral("a, b"));

    FieldPanel single; // Multiple other than exactly 1: no button
    single.init(field(FieldKind::Combobox, false, "release/d/genres.txt"), folder.path());
    EXPECT_EQ(single.plusButton(), nullptr);

    FieldPanel word; // Multiple on a non-combobox field: a button with no list behind it
    word.init(field(FieldKind::Word, true), folder.path());
    QSignalSpy wordPick(&word, &FieldPanel::pickRequested);
    word.show();
    QTest::mouseClick(word.plusButton(), Qt::LeftButton);
    ASSERT_EQ(wordPick.count(), 1);
    EXPECT_EQ(wordPick.at(0).at(0).toString(), QString());
    word.setValue("w");
    // Outside a combo box a picked text is ignored, so the value set before it stays.
    word.setPicked("p");
    EXPECT_EQ(word.value(), QStringLiteral("w"));
}

// A memo adds each new value on a line of its own, while one-line controls replace what they held.
TEST(FieldPanel, SetValueRulesThroughTheControls) {
    ProgramFolder folder;
    FieldPanel text;
    text.init(field(FieldKind::Text), folder.path());
    text.setValue("a\r\nb");
    EXPECT_EQ(text.memo()->toPlainText(), QStringLiteral("a\nb"));
    text.setValue("c");
    EXPECT_EQ(text.value(), QStringLiteral("a\r\nb\r\nc"));

    // What goes in comes back as the field model gives it: no-break spaces, lone line feeds inside a
    // word, very long values.
    const QString nbsp = QStringLiteral("a\u00a0b");
    // Without clearing, the next setValue() would be added below the earlier lines.
    text.memo()->clear();
    text.setValue(nbsp + "\nc\r\n");
    EXPECT_EQ(text.value(), nbsp + "\r\nc");
    // Ties the panel to the model's own rule, so the two cannot drift apart. The no-break space
    // matters because toPlainText() of a Qt text editor turns it into an ordinary space.
    EXPECT_EQ(text.value().toStdString(), textFieldValue((nbsp + "\nc\r\n").toStdString()));

    // Values as long as a one-line control holds come back whole.
    const QString longValue(FieldPanel::kLongestLineValue, QLatin1Char('w'));
    for (FieldKind kind : {FieldKind::Word, FieldKind::Combobox}) {
        FieldPanel line;
        line.init(field(kind), folder.path());
        line.setValue("first");
        line.setValue(QStringLiteral("Ёж\r\n") + nbsp);
        EXPECT_EQ(line.value(), QStringLiteral("Ёж\r\n") + nbsp);
        line.setValue(longValue);
        EXPECT_EQ(line.value(), longValue);
        // The limit is inclusive: a value of exactly that length is neither cut nor noted.
        EXPECT_EQ(line.cutNote(), QString());
    }
}

// A one-line value of millions of characters would hold the window at every key: whichever way it
// comes in (a release file, a fill, the picker, the clipboard, the keyboard), it is cut to the limit,
// never through a character, and the panel says so under its control.
TEST(FieldPanel, OneLineValuesAreCutToTheLimitWithANote) {
    const int limit = FieldPanel::kLongestLineValue;
    const QString huge(3'000'000, QLatin1Char('x'));
    // The number is spelled out here while the cut lengths come from kLongestLineValue, so both
    // have to change together.
    const QString note = QStringLiteral("Значение длиннее 20000 знаков обрезано до 20000 знаков.");
    // A character of two code units across the limit goes whole.
    const QString straddling = QString(limit - 1, QLatin1Char('y')) + QStringLiteral("🎬z");
    enum class Way { SetValue, ReplaceValue, Picked, Paste, Typing };
    struct Case {
        const char* what;
        FieldKind kind;
        Way way;
        QString input;
        QString kept;
    };
    const Case cases[] = {
        {"loaded into a line", FieldKind::Word, Way::SetValue, huge, huge.left(limit)},
        {"loaded into a combo box", FieldKind::Combobox, Way::SetValue, huge, huge.left(limit)},
        {"filled or restored", FieldKind::Word, Way::ReplaceValue, huge, huge.left(limit)},
        {"picked from the list", FieldKind::Combobox, Way::Picked, huge, huge.left(limit)},
        {"pasted into a line", FieldKind::Word, Way::Paste, huge, huge.left(limit)},
        {"pasted into a combo box", FieldKind::Combobox, Way::Paste, huge, huge.left(limit)},
        {"a key past the limit", FieldKind::Word, Way::Typing, huge.left(limit) + QLatin1Char('x'),
         huge.left(limit)},
        {"two code units across the limit", FieldKind::Word, Way::ReplaceValue, straddling,
         straddling.left(limit - 1)},
    };
    ProgramFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FieldPanel panel;
        panel.resize(400, 300);
        panel.init(field(c.kind), folder.path());
        panel.showField();
        const int helpTop = panel.helpLabel()->y();
        // Pastes and keys go to the combo box's inner line edit, which exists only while the box
        // is editable.
        QLineEdit* line = c.kind == FieldKind::Word ? panel.edit() : panel.comboBox()->lineEdit();
        ASSERT_NE(line, nullptr);
        switch (c.way) {
        case Way::SetValue:
            panel.setValue(c.input);
            break;
        case Way::ReplaceValue:
            panel.replaceValue(c.input);
            break;
        case Way::Picked:
            panel.setPicked(c.input);
            break;
        case Way::Paste:
            QGuiApplication::clipboard()->setText(c.input);
            line->setFocus();
            // Sent as a key sequence, not a call to paste(), so the text passes through the
            // control's key handling as a user's paste does.
            QTest::keySequence(line, QKeySequence::Paste);
            break;
        case Way::Typing:
            // Fills the line exactly to the limit, still without a note, so the single key is what
            // goes over. Text and key are both x, so the result is the same wherever the cursor
            // stands.
            panel.setValue(c.input.left(limit));
            ASSERT_EQ(panel.cutNote(), QString());
            QTest::keyClick(line, Qt::Key_X);
            break;
        }
        // Compared apart from the text so that a wrong length shows as two plain numbers.
        EXPECT_EQ(panel.value().size(), c.kept.size());
        EXPECT_EQ(panel.value(), c.kept);
        EXPECT_EQ(panel.cutNote(), note);
        EXPECT_GT(panel.helpLabel()->y(), helpTop) << "the hint makes room for the note";

        // A value that fits takes the note away again.
        panel.replaceValue(QStringLiteral("short"));
        EXPECT_EQ(panel.cutNote(), QString());
        EXPECT_EQ(panel.helpLabel()->y(), helpTop);
    }
}

// A long MediaInfo report put into a field (from a release file or a drop) is read from its top left,
// not scrolled to its last line and its right end; a long line value likewise shows its start.
TEST(FieldPanel, ALongValueOpensAtItsTopLeft) {
    ProgramFolder folder;
    QString report;
    for (int line = 0; line < 200; ++line)
        report += QStringLiteral("Параметр %1 : ").arg(line, 3) + QString(300, QLatin1Char('x')) + "\r\n";
    FieldDefinition reportField = field(FieldKind::Text);
    reportField.media = "report";
    FieldPanel memo;
    memo.init(reportField, folder.path());
    memo.resize(400, 300);
    memo.show();
    // Scroll ranges depend on the laid-out size, so the window has to be on screen before they are
    // read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replaced" : "set");
        if (replace)
            memo.replaceValue(report + "конец");
        else
            memo.setValue(report);
        QCoreApplication::processEvents();
        // Text that fitted the view would sit at 0 anyway; the report must overflow both ways for
        // the zero positions to prove something.
        ASSERT_GT(memo.memo()->verticalScrollBar()->maximum(), 0);
        ASSERT_GT(memo.memo()->horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(memo.memo()->verticalScrollBar()->value(), 0);
        EXPECT_EQ(memo.memo()->horizontalScrollBar()->value(), 0);
        EXPECT_EQ(memo.memo()->textCursor().position(), 0);
    }

    FieldPanel line;
    line.init(field(FieldKind::Word), folder.path());
    line.resize(400, 300);
    line.show();
    line.setValue(QString(2000, QLatin1Char('w')));
    // QLineEdit scrolls to keep its cursor in view, so a cursor at 0 means the start is shown.
    EXPECT_EQ(line.edit()->cursorPosition(), 0);
}
