#include "post/bbcode_highlighter.h"
#include "post/tag_table.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace relquill {
namespace {

BbcodeKnownTags tags() {
    return BbcodeKnownTags::fromTable(TagTable::fromText("[b];<b>\r\n[/b];</b>\r\n[i];<i>\r\n[/i];</i>\r\n"
                                                         "[url=$];<a>\r\n[/url];</a>\r\n"));
}

// The format the highlighter gave one character of a line (an empty format where it gave none).
QTextCharFormat formatAt(const QTextDocument& document, int line, int position) {
    const QTextBlock block = document.findBlockByNumber(line);
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        if (position >= range.start && position < range.start + range.length)
            return range.format;
    }
    return {};
}

bool marked(const QTextDocument& document, int line, int position) {
    return formatAt(document, line, position).underlineStyle() == QTextCharFormat::WaveUnderline;
}

class BbcodeHighlighterTest : public ::testing::Test {
protected:
    // A highlighter takes up its document at the next turn of the event loop, as in a window.
    BbcodeHighlighterTest() { QCoreApplication::processEvents(); }

    // The document as the post editor has it: laid out as plain text (without a layout a document
    // reports no changes, and nothing is highlighted).
    QTextDocument document;
    QPlainTextDocumentLayout* layout = [this] {
        auto* plain = new QPlainTextDocumentLayout(&document);
        document.setDocumentLayout(plain);
        return plain;
    }();
    BbcodeHighlighter highlighter{&document, tags()};
};

TEST_F(BbcodeHighlighterTest, ColoursKnownTagsArgumentsAndCodeOnly) {
    const QString text =
        QStringLiteral("ё[b]x[/b] [2008] [foo]\n[url=http://127.0.0.1]y[/url]\n[code][b]\nz[/code]!");
    document.setPlainText(text);
    const QColor tag = highlighter.tagFormat().foreground().color();
    const QColor argument = highlighter.argumentFormat().foreground().color();
    const QColor code = highlighter.codeFormat().foreground().color();
    const struct {
        int line;
        int position;
        QColor colour; // invalid: no colour of its own
    } cases[] = {
        {0, 0, {}},        {0, 1, tag},  {0, 3, tag},  {0, 4, {}},   {0, 5, tag},
        {0, 10, {}},       {0, 17, {}},  {1, 0, tag},  {1, 4, tag},  {1, 5, argument},
        {1, 20, argument}, {1, 21, tag}, {1, 22, {}},  {1, 23, tag}, {2, 0, tag},
        {2, 6, code},      {2, 8, code}, {3, 0, code}, {3, 1, tag},  {3, 8, {}},
    };
    for (const auto& c : cases) {
        const QTextCharFormat format = formatAt(document, c.line, c.position);
        EXPECT_EQ(format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : QColor(),
                  c.colour)
            << c.line << ":" << c.position;
    }
    EXPECT_EQ(document.toPlainText(), text);
}

TEST_F(BbcodeHighlighterTest, ProblemsAreMarkedAfterThePauseAndExplained) {
    const QString text = QStringLiteral("[b]x\n[i]y[/i] [/url]");
    document.setPlainText(text);
    EXPECT_TRUE(highlighter.checkTimer().isActive());
    EXPECT_FALSE(marked(document, 0, 0)); // nothing before the pause

    highlighter.checkNow();
    EXPECT_FALSE(highlighter.checkTimer().isActive()); // marking is no edit: no second check follows
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(marked(document, 0, i)) << i;
    EXPECT_FALSE(marked(document, 0, 3));
    EXPECT_EQ(formatAt(document, 0, 0).underlineColor(), highlighter.problemColour());
    EXPECT_EQ(formatAt(document, 0, 0).foreground().color(), highlighter.tagFormat().foreground().color());
    EXPECT_FALSE(marked(document, 1, 0));
    EXPECT_TRUE(marked(document, 1, 9));

    EXPECT_EQ(highlighter.problemAt(document.findBlockByNumber(0), 1), QStringLiteral("тег [b] не закрыт"));
    EXPECT_EQ(highlighter.problemAt(document.findBlockByNumber(1), 12),
              QStringLiteral("закрывающий тег [/url] без открывающего"));
    EXPECT_EQ(highlighter.problemAt(document.findBlockByNumber(1), 2), QString());

    // The text, its undo history and its revision are untouched by colours and marks.
    EXPECT_EQ(document.toPlainText(), text);
    EXPECT_FALSE(document.isUndoAvailable());
}

TEST_F(BbcodeHighlighterTest, AnEditedLineDropsItsMarksOthersKeepThemUntilTheNextCheck) {
    document.setPlainText(QStringLiteral("[b]x\n[/i]"));
    highlighter.checkNow();
    ASSERT_TRUE(marked(document, 0, 0));
    ASSERT_TRUE(marked(document, 1, 0));

    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("new line\n")); // a line above: the marks stay with their lines
    EXPECT_TRUE(highlighter.checkTimer().isActive());
    EXPECT_FALSE(marked(document, 0, 0));
    EXPECT_TRUE(marked(document, 2, 0));

    // Typing in a line: its old marks would sit on the wrong characters, so they go until the check.
    QTextCursor line(document.findBlockByNumber(2));
    line.insertText(QStringLiteral("x"));
    EXPECT_FALSE(marked(document, 2, 0));
    EXPECT_FALSE(marked(document, 2, 1));
    EXPECT_EQ(highlighter.problemAt(document.findBlockByNumber(2), 1), QString());

    highlighter.checkNow();
    EXPECT_TRUE(marked(document, 1, 0));
    EXPECT_FALSE(marked(document, 2, 0));
    EXPECT_TRUE(marked(document, 2, 1));

    // Mending the last line closes the tag: both marks go at the next check.
    line.movePosition(QTextCursor::StartOfBlock);
    line.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    line.insertText(QStringLiteral("text[/b]"));
    highlighter.checkNow();
    EXPECT_FALSE(marked(document, 1, 0));
    EXPECT_FALSE(marked(document, 2, 4));
    EXPECT_EQ(document.toPlainText(), QStringLiteral("new line\n[b]x\ntext[/b]"));
}

TEST_F(BbcodeHighlighterTest, OpeningACodeBlockRecoloursTheLinesBelowUntilItsEnd) {
    document.setPlainText(QStringLiteral("a\n[b]\nc[/code][i]\n[b]"));
    const QColor tag = highlighter.tagFormat().foreground().color();
    EXPECT_EQ(formatAt(document, 1, 0).foreground().color(), tag);
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("[code]"));
    EXPECT_EQ(formatAt(document, 1, 0).foreground().color(), highlighter.codeFormat().foreground().color());
    EXPECT_EQ(formatAt(document, 2, 8).foreground().color(), tag); // [i] after the block's end
    EXPECT_EQ(formatAt(document, 3, 0).foreground().color(), tag);
}

// WCAG contrast of two colours: 4.5 is what body text needs.
double contrast(const QColor& a, const QColor& b) {
    auto luminance = [](const QColor& colour) {
        auto channel = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
               0.0722 * channel(colour.blueF());
    };
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    return la > lb ? la / lb : lb / la;
}

TEST_F(BbcodeHighlighterTest, ColoursReadableOnLightAndDarkBackgrounds) {
    document.setPlainText(QStringLiteral("[b]x[/b]"));
    for (const bool dark : {false, true}) {
        highlighter.setDarkBackground(dark);
        const QColor background = dark ? QColor(0x1e, 0x1e, 0x1e) : QColor(Qt::white);
        for (const QTextCharFormat& format :
             {highlighter.tagFormat(), highlighter.argumentFormat(), highlighter.codeFormat()})
            EXPECT_GE(contrast(format.foreground().color(), background), 4.5) << dark;
        EXPECT_GE(contrast(highlighter.problemColour(), background), 3.0) << dark;
        EXPECT_EQ(formatAt(document, 0, 0).foreground().color(),
                  highlighter.tagFormat().foreground().color());
    }
}

TEST_F(BbcodeHighlighterTest, TheProblemUnderlineStandsOutOnAnyEditorBackground) {
    // Light, dark and the mid greys where neither fixed red reads well.
    const QColor backgrounds[] = {
        QColor(Qt::white),        QColor(0xf6, 0xf5, 0xf4), QColor(0x9a, 0x9a, 0x9a),
        QColor(0x80, 0x80, 0x80), QColor(0x5e, 0x5c, 0x64), QColor(0x30, 0x30, 0x30),
        QColor(0x24, 0x1f, 0x31), QColor(Qt::black),        QColor(0xc0, 0x1c, 0x28)};
    for (const QColor& background : backgrounds) {
        highlighter.setEditorBackground(background);
        EXPECT_GE(contrast(highlighter.problemColour(), background), 3.0) << background.name().toStdString();
    }
}

} // namespace
} // namespace relquill
