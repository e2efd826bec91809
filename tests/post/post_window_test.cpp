/*
 * Drives a PostWindow much as a member would: a FakeRelease is generated into the editor and title
 * box, buttons and keys change the text, and the result is read back from the window or from the
 * fakes for clipboard, shell and message boxes. Those fakes keep adding to their records, so tests
 * that loop over cases clear them or count on from the earlier total. Tests that need another
 * program folder build a second window on the same fakes. The ReportColumns test stands apart and
 * calls holdsColumnReport() on plain strings.
 */
#include "core/named_values.h"
#include "fake_release.h"
#include "post/bbcode_highlighter.h"
#include "post/long_lines.h"
#include "post/post_window.h"
#include "post/report_columns.h"
#include "support/fake_platform.h"
#include "widgets/plain_text.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QToolTip>

#include <filesystem>
#include <optional>

namespace relquill {
namespace {

using test::FakePlatform;
using test::FakeRelease;

class PostWindowTest : public ::testing::Test {
protected:
    // The values are picked to show in the results: the empty genre leaves "[]" in the title, and
    // "A{br}B" comes out as two lines of the post.
    PostWindowTest()
        : release(named, {{"title", "Ocean Tales"},
                          {"year", "2008"},
                          {"genre", ""},
                          {"notes", "A{br}B"},
                          {"parts", "5"}}) {
        release.path = "worked_example.tpl";
        release.mask = "%title% (%year%) [%genre%]";
        release.url = "http://127.0.0.1/posting.php?mode=post&f=5";
    }

    void setText(const QString& text) { window.editor()->setPlainText(text); }
    // `from` becomes the anchor and `to` the caret, so from > to gives a backwards selection and
    // equal values just place the caret. textCursor() returns a copy, which is why it has to be
    // set again.
    void select(int from, int to) {
        QTextCursor cursor = window.editor()->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        window.editor()->setTextCursor(cursor);
    }
    // Finds the button by its caption and sends a real mouse click. The ASSERT ends only this
    // helper, so after a missing button the test goes on and fails at its next check.
    void click(const char* caption) {
        QPushButton* button = window.button(QString::fromUtf8(caption));
        ASSERT_NE(button, nullptr) << caption;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The editor's own text, with "\n" between lines; PostWindow::postText() gives "\r\n" instead
    // and treats the end of the text differently.
    QString text() const { return window.editor()->toPlainText(); }

    // The order of these members matters: `release` and `window` are built from references to the
    // ones above them and are destroyed first.
    NamedValues named;
    FakePlatform fakes;
    FakeRelease release;
    PostWindow window{named, fakes.clipboard, fakes.shell, fakes.messageBoxes, RELQUILL_FIXTURES "/post"};
};

TEST_F(PostWindowTest, BuiltHiddenWithItsControls) {
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Код для вставки"));
    EXPECT_TRUE(window.isWindow());
    // The size without the frame, 8 narrower and 27 lower than the outer size in the message.
    EXPECT_EQ(window.size(), QSize(714, 440)) << "722 x 467 with a sizing frame";

    struct Expected {
        const char* caption;
        int left;
        int width;
        bool bold, italic, underline;
    };
    // Within a group, left plus width gives the next left, as in 10 + 20 = 30 for "b" and "i".
    // Gaps part the groups: "u" ends at 70 and "list" starts at 85. A new width therefore shifts
    // the buttons after it.
    const Expected buttons[] = {
        {"b", 10, 20, true, false, false},
        {"i", 30, 20, false, true, false},
        {"u", 50, 20, false, false, true},
        {"list", 85, 45, false, false, false},
        {"[*]", 130, 20, false, false, false},
        {"center", 160, 45, false, false, false},
        {"spoiler", 205, 45, false, false, false},
        {"quote", 250, 45, false, false, false},
        {"code", 295, 45, false, false, false},
        {"img", 345, 35, false, false, false},
        {"url", 380, 35, false, false, false},
        {"копировать", 425, 75, false, false, false},
        {"создать тему", 500, 80, false, false, false},
        {"просмотр", 580, 80, false, false, false},
    };
    for (const Expected& e : buttons) {
        const QPushButton* button = window.button(QString::fromUtf8(e.caption));
        ASSERT_NE(button, nullptr) << e.caption;
        EXPECT_EQ(button->geometry(), QRect(e.left, 5, e.width, 20)) << e.caption;
        EXPECT_EQ(button->font().bold(), e.bold) << e.caption;
        EXPECT_EQ(button->font().italic(), e.italic) << e.caption;
        EXPECT_EQ(button->font().underline(), e.underline) << e.caption;
        // Not cut off where the fallback font is wider than the classic one.
        EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(button->text()), e.width - 4) << e.caption;
    }
}

TEST_F(PostWindowTest, GenerateFillsEditorAndTitleAndShows) {
    // Old contents and a caret in the middle, so the checks below show what generate() replaces
    // and what it keeps.
    window.titleBox()->setText(QStringLiteral("typed by hand"));
    window.titleBox()->setCursorPosition(3);
    setText(QStringLiteral("old text"));

    window.generate(release);

    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(text(), QStringLiteral("[b]Ocean Tales[/b] (2008)\nYear: 2008\nA\nB\nBoth\nBoth\n"));
    // The editor's text ends in a line break, the post text does not, and its other breaks are
    // "\r\n".
    EXPECT_EQ(window.postText(),
              QStringLiteral("[b]Ocean Tales[/b] (2008)\r\nYear: 2008\r\nA\r\nB\r\nBoth\r\nBoth"));
    EXPECT_EQ(window.titleText(), QStringLiteral("Ocean Tales (2008) []"));
    // The title was replaced, but the caret in its box stays where the member left it.
    EXPECT_EQ(window.titleBox()->cursorPosition(), 3);
    // Setting the text from code does not count as the member's edit, so there is nothing here to
    // bring back by undo; the test with typed edits shows the other case.
    EXPECT_FALSE(window.editor()->document()->isUndoAvailable());
}

// One line of millions of characters once kept the editor laying it out for minutes (190 s), a
// megabyte title the title box for 22 s: they are cut before they go in, and the member is told.
TEST_F(PostWindowTest, GenerateCutsLinesTheWindowCannotLayOut) {
    // Field 0 is the title, which goes into the first line of the post and into the title box, so
    // one value trips both limits.
    release.fields[0].second = std::string(3000000, 'v');
    window.generate(release);

    // The limit covers the whole line, tags included: 3 characters of "[b]" and kLongestPostLine -
    // 3 of the title. The closing tag and the year fall off with the rest.
    const QString firstLine = QStringLiteral("[b]") + QString(kLongestPostLine - 3, QLatin1Char('v'));
    EXPECT_EQ(window.editor()->document()->firstBlock().text(), firstLine);
    // The cut ends at the line break, so the next line follows unharmed.
    EXPECT_EQ(window.editor()->document()->findBlockByNumber(1).text(), QStringLiteral("Year: 2008"));
    EXPECT_EQ(window.titleText(), QString(kLongestTitle, QLatin1Char('v')));
    // One box tells of both cuts, the post line and the title.
    ASSERT_EQ(fakes.messageBoxes.shown.size(), 1u);
    const QString message = fakes.messageBoxes.shown[0].text;
    EXPECT_TRUE(message.contains(QStringLiteral("строка 1"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::number(kLongestPostLine))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Заголовок"))) << message.toStdString();

    // Texts of ordinary length go in whole, without a word.
    release.fields[0].second = "Ocean Tales";
    window.generate(release);
    // The count below stays at 1 because the box of the first run is still in the record.
    EXPECT_EQ(window.titleText(), QStringLiteral("Ocean Tales (2008) []"));
    EXPECT_EQ(fakes.messageBoxes.shown.size(), 1u);
}

// A section pack whose tag table links to /proc/self/mem (every read fails) once aborted every start,
// and a template linked to /proc/self/pagemap (no stated size, terabytes long) every generation.
TEST_F(PostWindowTest, FilesThatCannotBeReadAreNamedAndTheWindowWorksOn) {
    namespace fs = std::filesystem;
    QTemporaryDir temp;
    const fs::path root = temp.path().toStdString();
    fs::create_directories(root / "preview");
    fs::create_symlink("/proc/self/mem", root / "preview" / "bbtags.tbl");
    fs::create_symlink("/proc/self/pagemap", root / "pagemap.tpl");

    // A second window is needed because the tag table belongs to the program folder given to the
    // constructor.
    PostWindow linked{named, fakes.clipboard, fakes.shell, fakes.messageBoxes, root};
    // Lets work that the constructor has put off run before the boxes are counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(fakes.messageBoxes.shown.size(), 1u);
    EXPECT_TRUE(fakes.messageBoxes.shown[0].text.contains(
        QString::fromStdString((root / "preview" / "bbtags.tbl").string())))
        << fakes.messageBoxes.shown[0].text.toStdString();

    release.path = "pagemap.tpl";
    // The template cannot be read, so the post is empty, but the title is made from the mask and
    // still appears.
    linked.generate(release);
    EXPECT_EQ(linked.postText(), QString());
    EXPECT_EQ(linked.titleText(), QStringLiteral("Ocean Tales (2008) []"));
    // The box about the tag table is still in the record, so the one about the template is the
    // second.
    ASSERT_EQ(fakes.messageBoxes.shown.size(), 2u);
    EXPECT_TRUE(
        fakes.messageBoxes.shown[1].text.contains(QString::fromStdString((root / "pagemap.tpl").string())))
        << fakes.messageBoxes.shown[1].text.toStdString();
}

// Checks text and caret together: after wrapping a selection the caret stands behind the closing
// tag, in an empty pair between the tags, and after a bullet right behind it.
TEST_F(PostWindowTest, TagButtons) {
    struct Case {
        const char* name;
        QString text;
        int from, to;
        const char* button;
        QString result;
        int caret;
    };
    // Positions count characters. "Hello " is 6, "[b]world[/b]" 12 more, hence 18. The empty
    // spoiler pair starts at 11 and its opening tag has 9 characters, hence 20. A line break
    // counts as one: 2 + 6 + 7 + 7 = 22 in the last case.
    const Case cases[] = {
        {"wraps the selection", "Hello world", 6, 11, "b", "Hello [b]world[/b]", 18},
        {"backwards selection", "Hello world", 11, 6, "i", "Hello [i]world[/i]", 18},
        {"empty pair: caret between the tags", "Hello world", 11, 11, "spoiler",
         "Hello world[spoiler][/spoiler]", 20},
        {"an address selected for url", "see http://h/", 4, 13, "url", "see [url]http://h/[/url]", 24},
        {"anything selected for img", "a b", 2, 3, "img", "a [img]b[/img]", 14},
        {"empty pair at the start", "Hello world", 0, 0, "quote", "[quote][/quote]Hello world", 7},
        {"bullet replaces the selection", "Hello world", 6, 11, "[*]", "Hello [*]", 9},
        {"bullet at the caret", "ab", 1, 1, "[*]", "a[*]b", 4},
        {"selection over lines", "one\ntwo\nthree", 2, 9, "code", "on[code]e\ntwo\nt[/code]hree", 22},
    };
    for (const Case& c : cases) {
        setText(c.text);
        // Comes after setText(), which puts the caret back to the start.
        select(c.from, c.to);
        click(c.button);
        EXPECT_EQ(text(), c.result) << c.name;
        EXPECT_EQ(window.editor()->textCursor().position(), c.caret) << c.name;
        EXPECT_FALSE(window.editor()->textCursor().hasSelection()) << c.name;
    }
}

// [img] with nothing selected and [url] without an address ask for it, offering a web address from the
// clipboard; Cancel (and an empty answer) puts nothing in.
TEST_F(PostWindowTest, ImgAndUrlAskForTheAddress) {
    struct Case {
        const char* name;
        int from, to; // in "a word b"
        const char* button;
        const char* clipboard;
        std::optional<QString> answer; // nothing: Cancel
        const char* offered;
        const char* result;
    };
    const Case cases[] = {
        {"picture from the clipboard", 2, 2, "img", "http://h/p.png", QStringLiteral("http://h/p.png"),
         "http://h/p.png", "a [img]http://h/p.png[/img]word b"},
        {"link text selected", 2, 6, "url", " https://h/?q=1 ", QStringLiteral("https://h/?q=1"),
         "https://h/?q=1", "a [url=https://h/?q=1]word[/url] b"},
        {"no link text", 8, 8, "url", "", QStringLiteral("http://h/"), "", "a word b[url]http://h/[/url]"},
        {"a file is not offered", 2, 2, "img", "file:///etc/passwd", std::nullopt, "", "a word b"},
        {"cancel", 2, 6, "url", "http://h/", std::nullopt, "http://h/", "a word b"},
        {"an empty answer", 2, 2, "img", "http://h/", QString(), "http://h/", "a word b"},
        {"typed text stays inside its tag", 2, 2, "img", "", QStringLiteral("x[/img][b]"), "",
         "a [img]x%5B/img%5D%5Bb%5D[/img]word b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setText(QStringLiteral("a word b"));
        select(c.from, c.to);
        // Clipboard and answer are set before the click, since the question is asked and answered
        // while the click is being handled.
        fakes.clipboard.text = QString::fromUtf8(c.clipboard);
        fakes.messageBoxes.shown.clear();
        fakes.messageBoxes.setNextTextAnswer(c.answer);
        click(c.button);
        ASSERT_EQ(fakes.messageBoxes.shown.size(), 1u);
        EXPECT_TRUE(fakes.messageBoxes.shown[0].text.startsWith(QStringLiteral("Адрес")));
        // The proposed text is checked apart from the answer; for the file address it is empty
        // even though the clipboard is not.
        EXPECT_EQ(fakes.messageBoxes.proposed, QString::fromUtf8(c.offered));
        EXPECT_EQ(text(), QString::fromUtf8(c.result));
        EXPECT_EQ(fakes.clipboard.text, QString::fromUtf8(c.clipboard)) << "the clipboard is only read";
    }
    // One step to undo.
    window.editor()->undo();
    // The last case put in both tags and the address, and a single undo took them out together.
    EXPECT_EQ(text(), QStringLiteral("a word b"));
}

TEST_F(PostWindowTest, TagsNestAndUndoInOneStep) {
    setText(QStringLiteral("a word"));
    select(2, 6);
    click("b");
    EXPECT_EQ(text(), QStringLiteral("a [b]word[/b]"));
    // The selection takes in the first pair: "[b]word[/b]" is 3 + 4 + 4 = 11 characters from
    // position 2, so it ends at 13.
    select(2, 13);
    click("i");
    EXPECT_EQ(text(), QStringLiteral("a [i][b]word[/b][/i]"));

    // Each click undoes as one step, opening and closing tag together, so there is no state in
    // between with a lone tag.
    window.editor()->undo();
    EXPECT_EQ(text(), QStringLiteral("a [b]word[/b]"));
    window.editor()->undo();
    EXPECT_EQ(text(), QStringLiteral("a word"));
}

TEST_F(PostWindowTest, CopyPutsThePostText) {
    setText(QStringLiteral("a\nb\n"));
    // One character is selected, yet the whole post is copied.
    select(0, 1);
    click("копировать");
    EXPECT_EQ(fakes.clipboard.text, QStringLiteral("a\r\nb"));

    // The break after "b" above was left out, but a blank last line is kept: "a\n\n" gives both
    // breaks.
    setText(QStringLiteral("a\n\n"));
    click("копировать");
    EXPECT_EQ(fakes.clipboard.text, QStringLiteral("a\r\n\r\n"));

    // Old text is put there first, so the check shows that an empty post overwrites the clipboard
    // instead of leaving it alone.
    fakes.clipboard.text = QStringLiteral("old");
    setText(QString());
    click("копировать");
    EXPECT_EQ(fakes.clipboard.text, QString());
}

TEST_F(PostWindowTest, NoBreakSpacesAndOtherRareCharactersSurviveCopyAndPreview) {
    // Holds no-break spaces, a tab, a soft hyphen and a thin space. QPlainTextEdit::toPlainText()
    // turns U+00A0 into an ordinary space, so a post read that way would fail here.
    const QString written = QString::fromUtf8("100\u00A0%\tа\u00ADб\nc\u2009d\u00A0\n");
    const QString read = QString::fromUtf8("100\u00A0%\tа\u00ADб\r\nc\u2009d\u00A0");
    setText(written);
    click("копировать");
    EXPECT_EQ(fakes.clipboard.text, read);
    QStringList bodies;
    QObject::connect(&window, &PostWindow::previewRequested, [&](const QString& body) { bodies << body; });
    click("просмотр");
    // The preview gets the same string as the clipboard, line breaks included.
    EXPECT_EQ(bodies, QStringList{read});
}

TEST_F(PostWindowTest, NewTopicOpensTheSectionAddress) {
    window.generate(release);
    click("создать тему");
    EXPECT_EQ(fakes.shell.urls, QStringList{QStringLiteral("http://127.0.0.1/posting.php?mode=post&f=5")});
}

TEST_F(PostWindowTest, NewTopicOpensOnlyWebAddressesAndNamesWhatItRefuses) {
    struct Case {
        const char* url;
        const char* opened; // nullptr: refused with a box naming the address
    };
    const Case cases[] = {
        {"https://127.0.0.1/posting.php?mode=post&f=5", "https://127.0.0.1/posting.php?mode=post&f=5"},
        {"www.tarnhall.example/posting.php", "http://www.tarnhall.example/posting.php"},
        {"file:///etc/passwd", nullptr},
        {"/usr/bin/xterm", nullptr},
        {"ms-settings:privacy", nullptr},
        {"\\\\server\\share\\run.exe", nullptr},
        {"javascript:alert(1)", nullptr},
    };
    for (const Case& c : cases) {
        fakes.shell.urls.clear();
        fakes.messageBoxes.shown.clear();
        release.url = c.url;
        // Run again for each case, because the window learns the address from the release.
        window.generate(release);
        click("создать тему");
        if (c.opened) {
            EXPECT_EQ(fakes.shell.urls, QStringList{QString::fromUtf8(c.opened)}) << c.url;
            EXPECT_TRUE(fakes.messageBoxes.shown.empty()) << c.url;
        } else {
            EXPECT_TRUE(fakes.shell.urls.isEmpty()) << c.url;
            ASSERT_EQ(fakes.messageBoxes.shown.size(), 1u) << c.url;
            EXPECT_TRUE(fakes.messageBoxes.shown[0].text.contains(QString::fromUtf8(c.url))) << c.url;
        }
        // A refused address must not reach the shell by its other way either, as a document to
        // open.
        EXPECT_TRUE(fakes.shell.documents.isEmpty()) << c.url;
    }
}

TEST_F(PostWindowTest, PreviewSendsBodyThenCaption) {
    window.generate(release);
    // Changed after generating, so the caption must come from the box and not from the release.
    window.titleBox()->setText(QStringLiteral("edited"));
    QStringList events;
    // Both signals write to the same list, so the comparison checks their order as well as their
    // contents.
    QObject::connect(&window, &PostWindow::previewRequested,
                     [&](const QString& body) { events << "body:" + body; });
    QObject::connect(&window, &PostWindow::captionRequested,
                     [&](const QString& title) { events << "caption:" + title; });

    click("просмотр");

    EXPECT_EQ(
        events,
        (QStringList{QStringLiteral("body:[b]Ocean Tales[/b] (2008)\r\nYear: 2008\r\nA\r\nB\r\nBoth\r\nBoth"),
                     QStringLiteral("caption:edited")}));
}

TEST_F(PostWindowTest, CtrlAOnKeyReleaseSelectsThePostText) {
    const struct {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        bool selects;
    } cases[] = {
        {"Ctrl+A", Qt::ControlModifier, true},
        {"Ctrl+Shift+A", Qt::ControlModifier | Qt::ShiftModifier, true},
        {"A alone", Qt::NoModifier, false},
    };
    for (const auto& c : cases) {
        setText(QStringLiteral("ab\ncd\n"));
        // No selection to begin with, so one found below was made by the key.
        select(1, 1);
        // Only the release is sent, without a press. The editor's own Ctrl+A works on the press
        // and cannot be what selects the text here.
        QTest::keyRelease(window.editor(), Qt::Key_A, c.modifiers);
        const QTextCursor cursor = window.editor()->textCursor();
        if (c.selects) {
            EXPECT_EQ(cursor.selectionStart(), 0) << c.name;
            EXPECT_EQ(cursor.selectionEnd(), 5) << c.name; // the final line break is not part of it
        } else {
            EXPECT_FALSE(cursor.hasSelection()) << c.name;
        }
    }
}

// The editor of a window whose program folder has a tag table ([b], [url], [code]).
TEST_F(PostWindowTest, ProblemsUnderlinedAndExplainedOnHoverTextUntouched) {
    PostWindow checked{named, fakes.clipboard, fakes.shell, fakes.messageBoxes,
                       RELQUILL_FIXTURES "/post/app"};
    QPlainTextEdit* editor = checked.editor();
    // The window has to be shown and its events handled, because hover() needs the real positions
    // of the text.
    checked.show();
    QCoreApplication::processEvents();
    // The problem messages quote the post, and a shared release file writes the post.
    editor->setPlainText(QStringLiteral(
        "[b]Hi\n[url]http://127.0.0.1[/url] [2008]\n[abc=<img src=/dev/zero>] [list=<img src=/x>]"));
    // Changing the text starts a pause before the check. checkNow() below skips the wait, so the
    // test does not depend on time.
    EXPECT_TRUE(checked.highlighter().checkTimer().isActive());
    EXPECT_EQ(checked.highlighter().checkTimer().interval(), BbcodeHighlighter::kCheckPause);
    checked.highlighter().checkNow();

    // Sends a tool tip event to the middle of the given character position, counted from the start
    // of the line. Returns the tip's text, or an empty string if no tip is visible.
    auto hover = [&](int line, int position) {
        QTextCursor cursor(editor->document()->findBlockByNumber(line));
        cursor.setPosition(cursor.position() + position);
        const QPoint at = editor->cursorRect(cursor).center();
        QHelpEvent help(QEvent::ToolTip, at, editor->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(editor->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // Position 8 is within the address of a link that is properly closed, so there is no tip.
    // Asked first, while no earlier tip can be showing.
    EXPECT_EQ(hover(1, 8), QString());
    EXPECT_EQ(hover(0, 1), plainHint(QStringLiteral("тег [b] не закрыт")));
    // Shown as written: as rich text Qt would read the picture's file for the tip.
    EXPECT_EQ(hover(2, 1), plainHint(QStringLiteral("неизвестный тег [abc=<img src=/dev/zero>]")));
    // The first tag of this line takes 25 characters and a space follows, so "[list" begins at 26
    // and position 28 is inside it.
    EXPECT_EQ(hover(2, 28), plainHint(QStringLiteral("неизвестный тег [list=<img src=/x>]")));

    // The underline is kept in the formats of the layout and not in the document, which is why the
    // post text and the undo history checked below are unchanged.
    const QTextLayout* layout = editor->document()->firstBlock().layout();
    ASSERT_FALSE(layout->formats().isEmpty());
    EXPECT_EQ(layout->formats().first().format.underlineStyle(), QTextCharFormat::WaveUnderline);
    EXPECT_EQ(checked.postText(), QStringLiteral("[b]Hi\r\n[url]http://127.0.0.1[/url] [2008]\r\n"
                                                 "[abc=<img src=/dev/zero>] [list=<img src=/x>]"));
    EXPECT_FALSE(editor->document()->isUndoAvailable());
}

} // namespace
} // namespace relquill

namespace relquill {
namespace {

TEST_F(PostWindowTest, GenerateOverTheMembersEditsAsksAndCanBeUndone) {
    const QString generated = QStringLiteral("[b]Ocean Tales[/b] (2008)\nYear: 2008\nA\nB\nBoth\nBoth\n");
    window.generate(release);
    // Nothing was typed since the first run, so this one replaces the post silently.
    window.generate(release);
    EXPECT_TRUE(fakes.messageBoxes.shown.empty()) << "an untouched post is replaced without a question";
    EXPECT_FALSE(window.isEdited());

    struct Case {
        const char* name;
        bool editTitle;
        bool answer;
    };
    // The cases build on one another. The first refuses, so its words are still there when the
    // second types more and accepts; the third then starts from a freshly generated post.
    const Case cases[] = {{"text edited, kept", false, false},
                          {"text edited, replaced", false, true},
                          {"title edited, replaced", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes.messageBoxes.shown.clear();
        window.editor()->moveCursor(QTextCursor::End);
        if (c.editTitle)
            QTest::keyClicks(window.titleBox(), QStringLiteral(" mine"));
        else
            QTest::keyClicks(window.editor(), QStringLiteral("my own words"));
        const QString edited = text();
        const QString editedTitle = window.titleText();
        EXPECT_TRUE(window.isEdited());

        // Set before generate(), which asks and gets its answer before it returns.
        fakes.messageBoxes.setNextAnswer(c.answer);
        window.generate(release);
        ASSERT_EQ(fakes.messageBoxes.shown.size(), 1u);
        EXPECT_EQ(fakes.messageBoxes.shown[0].text,
                  QStringLiteral("Текст поста изменён после генерации. Заменить его новым?"));
        EXPECT_TRUE(window.isVisible());
        // A refusal changes neither the text nor the edited mark, so the next generate() will ask
        // again.
        if (!c.answer) {
            EXPECT_EQ(text(), edited);
            EXPECT_TRUE(window.isEdited());
            continue;
        }
        EXPECT_EQ(text(), generated);
        EXPECT_EQ(window.titleText(), QStringLiteral("Ocean Tales (2008) []"));
        EXPECT_FALSE(window.isEdited());
        EXPECT_EQ(window.editor()->textCursor().position(), 0) << "read from the top";
        // One undo brings the member's edits back whole.
        if (c.editTitle) {
            // The title box has an undo history of its own, apart from the editor's.
            window.titleBox()->undo();
            EXPECT_EQ(window.titleText(), editedTitle);
            window.titleBox()->redo();
        } else {
            window.editor()->undo();
            EXPECT_EQ(text(), edited);
            // Puts the generated text back, which the check below and the next case rely on.
            window.editor()->redo();
        }
        EXPECT_EQ(text(), generated);
    }
}

TEST_F(PostWindowTest, RestoredPostIsShownAndCountsAsEdited) {
    RecoveryRecord record;
    record.kind = RecoveryRecord::Kind::Post;
    record.title = "Заголовок";
    // Has a blank line, a no-break space and a final line break, which the record must give back
    // unchanged. The literal is split because a hex escape takes in as many hex digits as follow,
    // and the "3" would become part of \xA0.
    record.text = "line 1\n\nline\xC2\xA0"
                  "3\n";
    // Attached before restore(), so the changes it reports are counted.
    QSignalSpy changed(&window, &PostWindow::changed);
    window.restore(record);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isEdited());
    EXPECT_GT(changed.count(), 0);
    EXPECT_EQ(window.recoveryRecord(), record);

    window.generate(release); // asks before the restored text goes
    ASSERT_EQ(fakes.messageBoxes.shown.size(), 1u);
    // The fake was given no answer here, and the post is still the restored one, so the question
    // was not taken as agreed.
    EXPECT_EQ(window.recoveryRecord(), record);
}

// A post with a long MediaInfo report opens at its top left, in a fixed-width font that lines the
// report's columns up; an ordinary post keeps the window's font, and the context menu's switch
// offers the fixed one for any post.
TEST_F(PostWindowTest, AReportIsReadFromTheTopLeftInAFixedWidthFont) {
    std::string report = "[b]Ocean Tales[/b]\n[code]\n";
    for (int line = 0; line < 150; ++line)
        report +=
            "Parameter " + std::to_string(line) + std::string(30, ' ') + ": " + std::string(400, 'x') + "\n";
    report += "[/code]\n";
    RecoveryRecord record;
    record.kind = RecoveryRecord::Kind::Post;
    record.text = report;
    window.restore(record);
    // The scroll bars get their ranges once the window is laid out on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    QPlainTextEdit* editor = window.editor();
    // With nothing to scroll, the zeros checked below would prove nothing.
    ASSERT_GT(editor->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(editor->verticalScrollBar()->value(), 0);
    EXPECT_EQ(editor->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(editor->textCursor().position(), 0);
    EXPECT_TRUE(window.fixedFontAction()->isChecked());
    // Asked of the system, because the name of the fixed font differs from one machine to another.
    const QString fixedFamily = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    EXPECT_EQ(editor->font().family(), fixedFamily);

    fakes.messageBoxes.setNextAnswer(true); // the restored post may go
    window.generate(release);
    EXPECT_EQ(editor->textCursor().position(), 0);
    EXPECT_FALSE(window.fixedFontAction()->isChecked());
    // The choice is made anew for each post: the short one goes back to the window's font without
    // a click.
    EXPECT_EQ(editor->font(), window.font());
    // The switch works on an ordinary post as well, against the window's own choice.
    window.fixedFontAction()->trigger();
    EXPECT_EQ(editor->font().family(), fixedFamily);
}

// Three aligned lines are needed, with colons in the same column after wide padding. Lines that
// begin with spaces do not count, and neither does a single space before the colon, as in the
// prose case.
TEST(ReportColumns, APaddedColumnOfThreeLinesIsAReport) {
    const std::string pad(30, ' ');
    // The first case lines up at 36: 6 + 30, 9 + 27 and 8 + 28. The Russian names do so only when
    // characters are counted, since their letters take two bytes each. In "colons in other
    // columns" the colons stand at 36, 35 and 38.
    const struct {
        const char* name;
        std::string text;
        bool report;
    } cases[] = {
        {"MediaInfo's columns",
         "General\r\nFormat" + pad + ": Matroska\r\nFile size" + std::string(27, ' ') +
             ": 1.2 GiB\r\nDuration" + std::string(28, ' ') + ": 1 h 30 min\r\n",
         true},
        {"Russian names",
         "Формат" + pad + ": AVC\nБитрейт" + std::string(29, ' ') + ": 5 Мбит/с\nШирина" + pad + ": 1920\n",
         true},
        {"two lines only", "Format" + pad + ": AVC\nWidth " + pad + ": 1920\n", false},
        {"colons in other columns",
         "Format" + pad + ": AVC\nWidth" + pad + ": 1920\nHeight" + pad + "  : 2\n", false},
        {"prose", "Note : see below\nNote : see below\nNote : see below\n", false},
        {"indented lines", "    Format" + pad + ": A\n    Format" + pad + ": B\n    Format" + pad + ": C\n",
         false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(holdsColumnReport(c.text), c.report) << c.name;
}

TEST_F(PostWindowTest, F8WalksTheProblemsAndShowsTheirMessages) {
    // Two problems: closing tags the forum does not know.
    setText(QStringLiteral("ok [/zz] text [/yy]x"));
    // Checks at once instead of waiting for the pause after typing.
    window.highlighter().checkNow();
    EXPECT_TRUE(window.problemLine().startsWith(QStringLiteral("Ошибки BBCode: 2")))
        << window.problemLine().toStdString();
    // The first tag starts at 3, after "ok ", and the second at 14. The walk goes round at both
    // ends: forward from 14 comes back to 3, and backward from 3 goes to 14.
    const struct {
        bool forward;
        int caret;
        const char* shown;
    } steps[] = {{true, 3, "1/2: "},   {true, 14, "2/2: "}, {true, 3, "1/2: "}, // round to the first
                 {false, 14, "2/2: "}, {false, 3, "1/2: "}, {false, 14, "2/2: "}};
    select(0, 0);
    window.show();
    // Qt matches window shortcuts only in an active window, so it is shown and activated before
    // the keys are sent.
    QApplication::setActiveWindow(&window);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.shown);
        QTest::keyClick(window.editor(), Qt::Key_F8, step.forward ? Qt::NoModifier : Qt::ShiftModifier);
        EXPECT_EQ(window.editor()->textCursor().position(), step.caret);
        EXPECT_FALSE(window.editor()->textCursor().hasSelection()) << "a key typed next must not eat it";
        EXPECT_TRUE(window.problemLine().startsWith(QString::fromLatin1(step.shown)))
            << window.problemLine().toStdString();
        EXPECT_TRUE(window.problemLine().contains(QStringLiteral("[/"))) << "the message names the tag";
    }
    // From a caret between the problems, the next one after it and the one before it.
    select(10, 10);
    QTest::keyClick(window.editor(), Qt::Key_F8);
    EXPECT_EQ(window.editor()->textCursor().position(), 14);
    select(10, 10);
    QTest::keyClick(window.editor(), Qt::Key_F8, Qt::ShiftModifier);
    EXPECT_EQ(window.editor()->textCursor().position(), 3);

    // The jump checks what is there now, not what the last pause saw.
    setText(QStringLiteral("fine [2008]"));
    // No check has been asked for since setText() replaced both problems. The old results would
    // still lead to position 3, but "[2008]" is no problem, so the line is empty and the caret
    // stays at the start.
    QTest::keyClick(window.editor(), Qt::Key_F8);
    EXPECT_EQ(window.problemLine(), QString());
    EXPECT_EQ(window.editor()->textCursor().position(), 0);
}

} // namespace
} // namespace relquill
