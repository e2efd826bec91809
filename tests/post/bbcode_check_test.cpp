/*
 * Tests BBCode checking from the bottom up: a post is split into tokens, a tag table is turned
 * into the known tags and their forms, and checkBbcode() combines the two into a list of problems.
 * forumTags() supplies the usual tags from kTable, and render() writes tokens as one comparable
 * line. Lines and columns count from 1, offsets from 0. The last tests are about cost: large or
 * random input has to finish with reports and suggestions inside their limits, from fixed seeds so
 * that a failure repeats.
 */
#include "post/bbcode_check.h"
#include "post/bbcode_tags.h"
#include "post/bbcode_tokens.h"
#include "post/tag_table.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace relquill {
namespace {

using Kind = BbcodeProblemKind;

// The forum's usual rows, as the bundled table has them (replacements shortened).
const char* const kTable = "[code]<br>;<pre>\r\n[code];<pre>\r\n[/code];</pre>\r\n"
                           "[b];<b>\r\n[/b];</b>\r\n[i];<i>\r\n[/i];</i>\r\n"
                           "[url]$[/url];<a href=\"$\">$</a>\r\n[url=$];<a href=\"$\">\r\n[/url];</a>\r\n"
                           "[img]$[/img];<img src=\"$\">\r\n[img=right]$[/img];<img class=r src=\"$\">\r\n"
                           "[quote];<q>\r\n[quote=\"$\"];<q title=\"$\">\r\n[/quote];</q>\r\n"
                           "[spoiler];<details>\r\n[spoiler=$];<details><summary>$</summary>\r\n"
                           "[/spoiler];</details>\r\n"
                           "[list];<ul>\r\n[list=1];<ol>\r\n<br>[*];<li>\r\n[*];<li>\r\n[/list];</ul>\r\n"
                           "[color=$];<span style=\"color: $\">\r\n[/color];</span>\r\n";

// The expected problems depend on the forms kTable has: color just with a value, b just without
// one, list bare or with the value 1, * without a closing tag.
BbcodeKnownTags forumTags() {
    return BbcodeKnownTags::fromTable(TagTable::fromText(kTable));
}

// Writes tokens as kind:name=argument@line:column joined by bars, so "[b]x" becomes
// o:b@1:1|t:@1:4. Text and code tokens show their position alone, so a case checks where they
// start, not what they hold.
std::string render(const std::vector<BbcodeToken>& tokens) {
    // The kind's numeric value is the index, so a kind added to or moved in the enum needs the
    // same change here.
    const char* const prefix[] = {"t:", "o:", "c:", "*:", "k:"}; // in the order of BbcodeTokenKind
    std::string out;
    for (const BbcodeToken& token : tokens) {
        if (!out.empty())
            out += '|';
        out += prefix[static_cast<int>(token.kind)];
        if (token.kind != BbcodeTokenKind::Text && token.kind != BbcodeTokenKind::Code) {
            // hasArgument decides, not the argument's length, so [url=] comes out as o:url= and
            // can be told from [url].
            out += std::string(token.name);
            if (token.hasArgument)
                out += "=" + std::string(token.argument);
        }
        out += "@" + std::to_string(token.line) + ":" + std::to_string(token.column);
    }
    return out;
}

TEST(BbcodeTokens, Cases) {
    const struct {
        const char* text;
        const char* tokens;
    } cases[] = {
        {"", ""},
        {"plain", "t:@1:1"},
        {"[b]x[/b]", "o:b@1:1|t:@1:4|c:b@1:5"},
        {"[url=http://a/?q=1]x", "o:url=http://a/?q=1@1:1|t:@1:20"},
        {"[url=]", "o:url=@1:1"},
        {"[*]a[*=1]", "*:*@1:1|t:@1:4|o:*=1@1:5"},
        {"[] [/] [=x] [/b=x]", "t:@1:1"},
        {"[[b]]", "t:@1:1|o:b@1:2|t:@1:5"},
        {"[b\n]x[/b", "t:@1:1"},
        {"ёж[b]\r\nю\r[i]\n\n[u]", "t:@1:1|o:b@1:3|t:@1:6|o:i@3:1|t:@3:4|o:u@5:1"},
        {"[2008] [Rus/Eng]", "o:2008@1:1|t:@1:7|o:Rus/Eng@1:8"},
        {"[code][b]x[/b][/code][i]", "o:code@1:1|k:@1:7|c:code@1:15|o:i@1:22"},
        {"[code][/code]", "o:code@1:1|c:code@1:7"},
        {"[code]\n[b]", "o:code@1:1|k:@1:7"},
        {"[CODE][b]", "o:CODE@1:1|o:b@1:7"},
        {"[code=php][b]", "o:code=php@1:1|o:b@1:11"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(render(tokenizeBbcode(c.text)), c.tokens) << c.text;
}

// The second argument starts the tokenizer inside a code block. The five characters a[b]c are then
// one code token, so [/code] stands at column 6 and, seven characters later, [b] at column 13 is a
// tag again.
TEST(BbcodeTokens, LineOfLongerPostStartsInsideCode) {
    BbcodeTokenizer tokenizer("a[b]c[/code][b]", true);
    BbcodeToken token;
    std::vector<BbcodeToken> tokens;
    while (tokenizer.next(token))
        tokens.push_back(token);
    EXPECT_EQ(render(tokens), "k:@1:1|c:code@1:6|o:b@1:13");
    EXPECT_FALSE(tokenizer.insideCode());
    BbcodeTokenizer open("x[code]y");
    while (open.next(token)) {
    }
    EXPECT_TRUE(open.insideCode());
}

// Forms add up over the rows of one tag. [img]$[/img] alone gives the bare and the closing form,
// [img=right]$[/img] adds the fixed value right, and a $ in place of the value, as in [url=$],
// allows any value.
TEST(BbcodeKnownTags, FormsFromTableRows) {
    const BbcodeKnownTags tags = forumTags();
    const BbcodeTagForms& url = tags.forms(tags.find("url"));
    EXPECT_TRUE(url.bare && url.closing && url.anyArgument);
    const BbcodeTagForms& img = tags.forms(tags.find("img"));
    EXPECT_TRUE(img.bare && img.closing && !img.anyArgument);
    EXPECT_EQ(img.arguments, std::vector<std::string>{"right"});
    const BbcodeTagForms& item = tags.forms(tags.find("*"));
    EXPECT_TRUE(item.bare && !item.closing);
    const BbcodeTagForms& color = tags.forms(tags.find("color"));
    EXPECT_TRUE(!color.bare && color.closing && color.anyArgument);
    EXPECT_EQ(tags.find("B"), BbcodeKnownTags::kNone);
    EXPECT_EQ(tags.findIgnoringCase("B"), tags.find("b"));
    // nearest() draws the cost of its comparisons from this variable, so the calls below share one
    // budget; with none left, even spoilr gets no suggestion.
    std::size_t budget = kBbcodeSuggestionBudget;
    EXPECT_EQ(tags.nearest("spoilr", budget), tags.find("spoiler"));
    EXPECT_EQ(tags.nearest("lsit", budget), tags.find("list"));
    EXPECT_EQ(tags.nearest("ist", budget), tags.find("list")); // the first letter lost
    EXPECT_EQ(tags.nearest("eng", budget), BbcodeKnownTags::kNone);
    std::size_t empty = 0;
    EXPECT_EQ(tags.nearest("spoilr", empty), BbcodeKnownTags::kNone);

    // Code blocks are known without the table; odd sources are taken in their stride.
    const BbcodeKnownTags bare = BbcodeKnownTags::fromSources({"", "[$];x", "[=]", "[", "]]", "<br>"});
    // The one tag is code, which none of these sources names: an empty string, a lone bracket or a
    // $ where the name belongs adds nothing.
    EXPECT_EQ(bare.size(), 1u);
    EXPECT_TRUE(bare.forms(bare.find("code")).closing);
}

struct Expected {
    Kind kind;
    std::size_t line;
    std::size_t column;
};

// In "[b][i]x[/b]" the [/b] at column 8 passes over the open [i], so it is Crossed, and [i], which
// has no end at all, is also Unclosed at column 4; with a later [/i] just the crossing is
// reported. An unknown tag opens nothing, so [/spoiler] after [spoilr] is Unopened as well. [Rus]
// alone is a plain word, but next to a [/Rus] both are unknown tags.
TEST(BbcodeCheck, Cases) {
    const BbcodeKnownTags tags = forumTags();
    const struct {
        const char* post;
        std::vector<Expected> problems;
    } cases[] = {
        // Ordinary posts and bracketed words stay silent.
        {"", {}},
        {"[b]жирный[/b] и [i]курсив[/i]", {}},
        {"Ocean Tales [2008] [PC] [DVD5] [x264] [Rus] [Rus/Eng] [eng] [mp3] [hd] [1/2] [] [a] [ b ]", {}},
        {"Часть [I] и [II], [Rus=Eng], [см. ниже]", {}},
        {"[list]\r\n[*]один\r\n[*]два\r\n[/list] [list=1][*]a[/list]", {}},
        {"[url=https://127.0.0.1/t/1]тема[/url] [url]http://127.0.0.1/x[/url] "
         "[img]ftp://127.0.0.1/a.png[/img] "
         "[img=right] HTTP://127.0.0.1/b.jpg [/img]",
         {}},
        {"[quote=\"Автор\"]цитата[/quote] [spoiler=Скриншоты]x[/spoiler] [color=red]r[/color]", {}},
        {"[quote][b][i]x[/i][/b][/quote]", {}},
        {"[code][b][/i][colour=red][spoilr][img]x[/img][/code]", {}},
        // Pairing.
        {"[b]x", {{Kind::Unclosed, 1, 1}}},
        {"x[/b]", {{Kind::Unopened, 1, 2}}},
        {"[b][i]x[/b][/i]", {{Kind::Crossed, 1, 8}}},
        {"[b][i]x[/b]", {{Kind::Unclosed, 1, 4}, {Kind::Crossed, 1, 8}}},
        {"[b]a[/b][/b]", {{Kind::Unopened, 1, 9}}},
        {"[quote][b]x[/quote][/b]", {{Kind::Crossed, 1, 12}}},
        {"строка\r\n  [b]ёж\n[/i]", {{Kind::Unclosed, 2, 3}, {Kind::Unopened, 3, 1}}},
        {"ёж\r[/b]", {{Kind::Unopened, 2, 1}}},
        // Code blocks: an unclosed one swallows the rest; [CODE] is no code block.
        {"[code]x[b]", {{Kind::Unclosed, 1, 1}}},
        {"[/code]", {{Kind::Unopened, 1, 1}}},
        {"[CODE]x[/CODE]", {{Kind::UnknownTag, 1, 1}, {Kind::UnknownTag, 1, 8}}},
        // Unknown tags that look like BBCode.
        {"[colour=red]x[/colour]", {{Kind::UnknownTag, 1, 1}, {Kind::UnknownTag, 1, 14}}},
        {"[spoilr]x[/spoiler]", {{Kind::UnknownTag, 1, 1}, {Kind::Unopened, 1, 10}}},
        {"[lsit] [sopiler]", {{Kind::UnknownTag, 1, 1}, {Kind::UnknownTag, 1, 8}}},
        {"[foo]x[/foo]", {{Kind::UnknownTag, 1, 1}, {Kind::UnknownTag, 1, 7}}},
        {"[B]x[/B] [URL=http://127.0.0.1]",
         {{Kind::UnknownTag, 1, 1}, {Kind::UnknownTag, 1, 5}, {Kind::UnknownTag, 1, 10}}},
        {"[Rus]x[/Rus]", {{Kind::UnknownTag, 1, 1}, {Kind::UnknownTag, 1, 7}}},
        // Known tags in forms the forum lacks.
        {"[b=1]x[/b]", {{Kind::WrongForm, 1, 1}}},
        {"[color]x[/color]", {{Kind::WrongForm, 1, 1}}},
        {"[list=a][*]x[/list]", {{Kind::WrongForm, 1, 1}}},
        {"[*]x[/*]", {{Kind::WrongForm, 1, 5}}},
        // Addresses: the argument of [url=...], the inside of [url]...[/url] and [img]...[/img].
        {"[url=]x[/url]", {{Kind::BadAddress, 1, 1}}},
        {"[url=javascript:alert(1)]x[/url]", {{Kind::BadAddress, 1, 6}}},
        {"[url=http://]x[/url]", {{Kind::BadAddress, 1, 6}}},
        {"[url=\"http://127.0.0.1\"]x[/url]", {{Kind::BadAddress, 1, 6}}},
        {"[img][/img]", {{Kind::BadAddress, 1, 1}}},
        {"[img]pic.png[/img]", {{Kind::BadAddress, 1, 6}}},
        {"[img=right]file:///etc/passwd[/img]", {{Kind::BadAddress, 1, 12}}},
        {"[img]http://127.0.0.1/a b.png[/img]", {{Kind::BadAddress, 1, 6}}},
        {"[img]http://127.0.0.1/\r\na.png[/img]", {{Kind::BadAddress, 1, 6}}},
        {"[url][b]http://127.0.0.1[/b][/url]", {{Kind::BadAddress, 1, 6}}},
    };
    for (const auto& c : cases) {
        const std::vector<BbcodeProblem> problems = checkBbcode(c.post, tags);
        std::string got;
        for (const BbcodeProblem& p : problems)
            got += std::to_string(static_cast<int>(p.kind)) + "@" + std::to_string(p.line) + ":" +
                   std::to_string(p.column) + " " + p.message + "\n";
        std::string expected;
        for (const Expected& p : c.problems)
            expected += std::to_string(static_cast<int>(p.kind)) + "@" + std::to_string(p.line) + ":" +
                        std::to_string(p.column) + "\n";
        // The counts must agree before the loop indexes both lists with the same i; a longer
        // report would otherwise read past the end of the expected list.
        ASSERT_EQ(problems.size(), c.problems.size()) << c.post << "\n" << got;
        for (std::size_t i = 0; i < problems.size(); ++i) {
            EXPECT_EQ(problems[i].kind, c.problems[i].kind) << c.post << "\n" << got;
            EXPECT_EQ(problems[i].line, c.problems[i].line) << c.post << "\n" << got;
            EXPECT_EQ(problems[i].column, c.problems[i].column) << c.post << "\n" << got;
        }
    }
}

// Spans measure the post, not the message: the bytes 01 and FF are shown as ? and as the
// three-byte replacement character, yet the span of that tag stays 8. Suggestions keep the slash
// of a closing tag but drop the value, so [colour=red] gets [color].
TEST(BbcodeCheck, MessagesNameTheTagsAndTheirSpans) {
    const BbcodeKnownTags tags = forumTags();
    const struct {
        const char* post;
        const char* message;
        std::size_t offset;
        std::size_t length;
    } cases[] = {
        {"[b]x", "тег [b] не закрыт", 0, 3},
        {"x[/b]", "закрывающий тег [/b] без открывающего", 1, 4},
        {"[b][i]x[/b][/i]", "теги пересекаются: [/b] стоит раньше [/i]", 7, 4},
        {"[spoilr]", "неизвестный тег [spoilr], может быть, [spoiler]?", 0, 8},
        {"[/Quote]", "неизвестный тег [/Quote], может быть, [/quote]?", 0, 8},
        {"[colour=red]", "неизвестный тег [colour=red], может быть, [color]?", 0, 12},
        {"[foo=\x01\xff]", "неизвестный тег [foo=?\xEF\xBF\xBD]", 0, 8},
        {"[b=1][/b]", "у тега [b] не бывает значения", 0, 5},
        {"[color][/color]", "тегу [color] нужно значение", 0, 7},
        {"[list=a][/list]", "значение «a» не подходит тегу [list]", 0, 8},
        {"[/*]", "у тега [*] нет закрывающего", 0, 4},
        {"[img][/img]", "пустой адрес", 0, 5},
        {"[img]a.png[/img]", "адрес должен начинаться с http://, https:// или ftp://", 5, 5},
        {"[url=http://a b]x[/url]", "в адресе пробел или недопустимый знак", 5, 10},
        {"[url=ftp://]x[/url]", "в адресе нет имени сервера", 5, 6},
        {"[url]a[i]b[/i][/url]", "в адресе теги", 5, 9},
    };
    for (const auto& c : cases) {
        const std::vector<BbcodeProblem> problems = checkBbcode(c.post, tags);
        ASSERT_EQ(problems.size(), 1u) << c.post;
        EXPECT_EQ(problems[0].message, c.message) << c.post;
        EXPECT_EQ(problems[0].offset, c.offset) << c.post;
        EXPECT_EQ(problems[0].length, c.length) << c.post;
    }
}

// Neither row yields a tag: the first has none in its source, the second has no separator. So [b]
// and [/b] are unknown, while [i] is passed over as code and [2008] as a plain word.
TEST(BbcodeCheck, TableWithoutTagsKnowsOnlyCodeBlocks) {
    const BbcodeKnownTags none =
        BbcodeKnownTags::fromTable(TagTable::fromText("<br>;<p>\r\nno separator\r\n"));
    const auto problems = checkBbcode("[b]x[/b] [code][i][/code] [2008]", none);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].kind, Kind::UnknownTag);
    EXPECT_EQ(problems[1].column, 5u);
}

// Shapes that would take quadratic time or unbounded memory in a naive checker.
TEST(BbcodeCheck, HostileShapesFinishWithSoundResults) {
    const BbcodeKnownTags tags = forumTags();
    auto repeat = [](std::string_view piece, std::size_t times) {
        std::string text;
        text.reserve(piece.size() * times);
        for (std::size_t i = 0; i < times; ++i)
            text += piece;
        return text;
    };

    EXPECT_TRUE(checkBbcode(repeat("[b]", 10000) + "x" + repeat("[/b]", 10000), tags).empty());
    EXPECT_TRUE(checkBbcode(repeat("[quote][b]", 10000) + repeat("[/b][/quote]", 10000), tags).empty());

    // Every one of them unclosed: the report stops at the limit, in text order.
    const auto unclosed = checkBbcode(repeat("[i]", 30000), tags);
    ASSERT_EQ(unclosed.size(), kMaxBbcodeProblems);
    // Each [i] is three columns wide, so the second problem stands at column 4 and problem n at 3
    // * (n - 1) + 1. The report thus kept the first tags and dropped the later ones.
    EXPECT_EQ(unclosed.back().column, 3 * (kMaxBbcodeProblems - 1) + 1);

    // One [i] deep down, closed again and again past thousands of [b]: each close looks at it once.
    const auto crossed = checkBbcode("[i]" + repeat("[b]", 10000) + repeat("[/i][i]", 10000), tags);
    EXPECT_EQ(crossed.size(), kMaxBbcodeProblems);

    // One line of 1 MiB with an open bracket that never ends, and one full of almost-tags.
    EXPECT_TRUE(checkBbcode("[" + repeat("x", 1 << 20), tags).empty());
    EXPECT_TRUE(checkBbcode(repeat("[PC", 1 << 18), tags).empty());
    const auto longLine = checkBbcode(repeat("ж", 1 << 19) + "[b]", tags);
    ASSERT_EQ(longLine.size(), 1u);
    // The letter takes two bytes in UTF-8, so the line is over 1 MiB long, but columns count
    // characters: 524288 of them, then [b] at 524289.
    EXPECT_EQ(longLine[0].column, (1u << 19) + 1);

    // Binary garbage heavy in brackets: positions stay inside the text, messages are valid text.
    std::mt19937 random(17);
    // The NUL byte is part of the alphabet, so the length comes from sizeof, less the terminator;
    // a length found by looking for the first NUL would lose the characters after it.
    const char alphabet[] = "[]/=*bi\r\n\x00\xff\xd0\xb6urlimgcodeq";
    std::string garbage;
    for (int i = 0; i < (1 << 20); ++i)
        garbage += alphabet[random() % (sizeof alphabet - 1)];
    const auto problems = checkBbcode(garbage, tags);
    for (const BbcodeProblem& problem : problems) {
        ASSERT_LE(problem.offset + problem.length, garbage.size());
        ASSERT_GE(problem.line, 1u);
        ASSERT_GE(problem.column, 1u);
        ASSERT_FALSE(problem.message.empty());
    }
}

// A table of 2 000 random tags and a post of 20 000 distinct unknown tags once cost tags x words edit
// distances (17 s). Suggestions now look at a bounded set of likely names, within one budget per check.
TEST(BbcodeCheck, SuggestionsCostABoundedNumberOfComparisons) {
    std::mt19937 random(25);
    const auto randomWord = [&random](std::size_t length) {
        std::string word;
        for (std::size_t i = 0; i < length; ++i)
            word += static_cast<char>('a' + random() % 26);
        return word;
    };
    // The forum's rows go in first. The crowd added below has seven letters from s to r, the same
    // shape as spoiler, and in front of it could push spoiler out of the names compared.
    std::string table = kTable;
    for (int i = 0; i < 2000; ++i) {
        const std::string tag = randomWord(3 + random() % 14);
        table += "[" + tag + "];<b>\r\n[/" + tag + "];</b>\r\n";
    }
    // Names crowding one length and one first and last letter: only a bucket of them is compared.
    for (int i = 0; i < 2000; ++i)
        table += "[s" + randomWord(5) + "r];<i>\r\n";
    const BbcodeKnownTags tags = BbcodeKnownTags::fromTable(TagTable::fromText(table));

    for (const char* word : {"spoilr", "sxxxxxr", "qqqqqqqqqqqqqqqq", "lsit"}) {
        // A fresh budget for each word, so the difference afterwards is the cost of this one
        // search: ten buckets at most, though the table has about 4000 tags.
        std::size_t budget = kBbcodeSuggestionBudget;
        tags.nearest(word, budget);
        EXPECT_LE(kBbcodeSuggestionBudget - budget, 2 * 5 * BbcodeKnownTags::kNearestBucket) << word;
    }
    std::size_t budget = kBbcodeSuggestionBudget;
    EXPECT_EQ(tags.nearest("spoilr", budget), tags.find("spoiler")); // the table's own tags come first

    // Closing tags of unknown words are always reported; once the budget is spent, without a guess.
    std::string post = "[/spoilr]";
    for (int i = 0; i < 9000; ++i) // under the report's limit
        post += "[/" + randomWord(3 + random() % 14) + "]";
    post += "[/spoilr]";
    const auto problems = checkBbcode(post, tags);
    // One problem per closing tag: 1 + 9000 + 1. A random word that happens to be a known tag
    // still counts, since nothing opened it.
    ASSERT_EQ(problems.size(), 9002u);
    EXPECT_EQ(problems.front().message, "неизвестный тег [/spoilr], может быть, [/spoiler]?");
    EXPECT_EQ(problems.back().message, "неизвестный тег [/spoilr], может быть, [/spoiler]?"); // cached
    // The last random word comes after the budget is gone, so its message ends without a guess,
    // while the repeated [/spoilr] behind it still has the one from its first lookup.
    EXPECT_EQ(problems[problems.size() - 2].message.find("может быть"), std::string::npos);
}

} // namespace
} // namespace relquill
