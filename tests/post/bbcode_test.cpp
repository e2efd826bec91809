/*
 * Tests the way from a post to an HTML page: code blocks are protected, "<" is escaped and line
 * ends become <br>, then the rows of the tag table run in order, and the body goes into the %1
 * markers of the page template. Fixed cases pin down the rules, while random tables and posts are
 * compared with slow literal versions of the same replacements, literalBlocks() and
 * literalTable(). Other tests ask for far too much output or work and hold the result to the size
 * limits. Fixed seeds make failures repeat.
 */
#include "core/file_io.h"
#include "core/text.h"
#include "post/bbcode_converter.h"
#include "core/block_replace.h"
#include "post/tag_table.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <optional>
#include <random>

namespace relquill {
namespace {

std::string repeat(std::string_view text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

using test::writeFile;

// The table and the template come from the fixture folder. Brackets inside [code] turn into &#091;
// and &#093;, so the rows for [b] no longer match them, and line ends of the post become <br>
// while those of the template stay.
TEST(BbcodeConversion, WorkedExample) {
    BbcodeConverter converter(RELQUILL_FIXTURES "/post/app");
    const std::string post = "[b]Hi[/b] <3\r\n[url]page.htm[/url]\r\n[code][b]raw[/b][/code]";
    EXPECT_EQ(
        converter.convert(post),
        "<html><body>\r\n"
        "<b>Hi</b> &#060;3<br><a href=page.htm>page.htm</a><br><pre>&#091;b&#093;raw&#091;/b&#093;</pre>\r\n"
        "</body></html>\r\n");
}

TEST(BbcodeConversion, Cases) {
    struct Case {
        const char* name;
        std::string table;
        std::string post;
        std::string body;
    };
    // In the case whose replacement brings its source back, both blocks hold a, and the
    // replacement runs over the whole text once per block found. The first run gives <[x]a[/x]> in
    // both places, the second wraps that again into <<[x]a[/x]>>. In a source with two $ the first
    // is the wildcard and the second belongs to the end, here ]$[/url], which the post would have
    // to contain literally.
    const Case cases[] = {
        {"no table: escaping and line breaks only", "", "a<b>&\"\r\n[code]<[x]>[/code]",
         "a&#060;b>&\"<br>[code]&#060;&#091;x&#093;>[/code]"},
        {"[CODE] is no code block", "[x];X", "[CODE][x][/CODE]", "[CODE]X[/CODE]"},
        {"two equal code blocks", "[b];B", "[code][b][/code][code][b][/code][b]",
         "[code]&#091;b&#093;[/code][code]&#091;b&#093;[/code]B"},
        {"code block without end leaves the rest unprotected", "[b];B", "[code][b][/code][code][b]",
         "[code]&#091;b&#093;[/code][code]B"},
        {"a start inside a code block", "", "[code][b][/code] [code]a[code][b][/code]",
         "[code]&#091;b&#093;[/code] [code]a[code]&#091;b&#093;[/code]"},
        {"pattern stops at a start without end", "[u]$[/u];<$>", "[u]a[/u][u]b[/u][u]c[u]d",
         "<a><b>[u]c[u]d"},
        {"pattern with equal blocks", "[u]$[/u];<$>", "[u]a[/u] [u]a[/u] [u]b[/u]", "<a> <a> <b>"},
        {"pattern whose replacement brings its source back", "[x]$[/x];<[x]$[/x]>", "[x]a[/x][x]a[/x]",
         "<<[x]a[/x]>><<[x]a[/x]>>"},
        {"pattern with an empty replacement", "[u]$[/u];", "a[u]x[/u]b", "ab"},
        {"pattern with every $ replaced", "[u]$[/u];$-$", "[u]x[/u]", "x-x"},
        {"pattern with two $ needs a $ in the post", "[url=$]$[/url];<a href=$>", "[url=x]y[/url]",
         "[url=x]y[/url]"},
        {"empty start or end does nothing", "$[/u];X\r\n[u]$;Y", "[u]a[/u]", "[u]a[/u]"},
        {"[*] everywhere at once", "[*];<li>", "[*]a[*]b", "<li>a<li>b"},
        {"spaces are part of the source", "[b] ;B", "[b]x[b] y", "[b]xBy"},
        {"rows run in file order on earlier output", "[b];<b>\r\n<b>;<strong>", "[b]", "<strong>"},
        {"< typed in the post never matches a row", "<b>;X", "<b>", "&#060;b>"},
        {"rows across line ends see <br>", "a<br>b;J", "a\r\nb", "J"},
        {"malformed rows are skipped", "no separator\r\n;empty source\r\n\r\n[b];B;C", "[b]", "B;C"},
        {"lone LF does not end a row", "a\nb;X", "a\nb", "X"},
        {"no line breaks, no <br>", "", "one line", "one line"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convertBbcodeBody(c.post, TagTable::fromText(c.table)), c.body) << c.name;
}

// The template is read from left to right: %% gives one percent sign, so %%1 ends up as the text
// %1, not as a marker. A further digit makes it a different marker, hence %12 stays while %1a
// becomes xa.
TEST(BbcodeConversion, PageTemplateMarkers) {
    const TagTable none;
    EXPECT_EQ(convertBbcode("x", none, "100%% %1 %12 %1a %%1 %2 %"), "100% x %12 xa %1 %2 %");
    EXPECT_EQ(convertBbcode("x", none, ""), "");
}

// Hostile page templates and posts: the page stays within pageSizeLimit, the first "%1" always takes
// the body, and a "%1" that would pass the limit is left out.
TEST(BbcodeConversion, PagesStayWithinTheirBound) {
    const TagTable none;
    const struct {
        const char* name;
        std::string post;
        const TagTable& table;
        std::string pageTemplate;
        std::size_t bodies; // how many times the body is on the page
    } cases[] = {
        // 20000 "<" make a body of 120000 bytes; the bound (16 x 20000 + 256 KiB) lets 4 of them in.
        {"many markers, large escaped body", std::string(20000, '<'), none, repeat("%1", 20000), 4},
        {"many markers, small body", "x", none, repeat("%1", 20000), 20000},
        {"one marker, large body", std::string(60000, '<'), none, "%1", 1},
    };
    for (const auto& c : cases) {
        const std::string body = convertBbcodeBody(c.post, c.table);
        const std::string page = convertBbcode(c.post, c.table, c.pageTemplate);
        EXPECT_LE(page.size(), pageSizeLimit(c.pageTemplate.size(), c.post.size())) << c.name;
        EXPECT_TRUE(page.starts_with(body)) << c.name;
        // These templates hold nothing but markers, so the page is a whole number of bodies. In
        // the first case the bound of 582144 bytes has room for four of 120000 (480000) but not
        // for a fifth (600000).
        EXPECT_EQ(page.size(), c.bodies * body.size()) << c.name;
    }
}

TEST(BbcodeConversion, PageTemplateIsReadAgainAndLastGoodContentKept) {
    QTemporaryDir dir;
    const QString path = dir.filePath("style.htm");
    PageTemplateFile page(path.toStdString());
    EXPECT_EQ(page.read(), ""); // never read yet

    writeFile(path, "<p>\r\n%1\r<i>\n</i>");
    // A lone CR becomes CRLF and the last line gains a CRLF, but a lone LF is kept, as it does not
    // end a line here.
    EXPECT_EQ(page.read(), "<p>\r\n%1\r\n<i>\n</i>\r\n");
    writeFile(path, "\xC0%1"); // windows-1251
    EXPECT_EQ(page.read(), "А%1\r\n");
    QFile::remove(path);
    // With the file gone, the object falls back on what it last read; before the first successful
    // read that is the empty string.
    EXPECT_EQ(page.read(), "А%1\r\n");
}

TEST(BbcodeConversion, TagTableIsWindows1251AndMissingFileIsEmpty) {
    QTemporaryDir dir;
    writeFile(dir.filePath("bbtags.tbl"), "\xE6;<b>\xE6</b>");
    const TagTable table = TagTable::load(dir.filePath("bbtags.tbl").toStdString());
    ASSERT_EQ(table.rows().size(), 1u);
    // The file holds ж as the single byte E6 and the post holds it in UTF-8, so the row matches
    // only if loading converts the table.
    EXPECT_EQ(table.apply("жж"), "<b>ж</b><b>ж</b>");
    EXPECT_TRUE(TagTable::load(dir.filePath("none.tbl").toStdString()).rows().empty());
}

// Literal block replacement, one pass over the whole text per block: what replaceBlocks must equal.
std::string literalBlocks(std::string_view text, std::string_view start, std::string_view end,
                          const BlockRule& rule) {
    // The blocks are found once, in the original text. Later replacements work on result, so they
    // also hit text that earlier ones brought in, but no new blocks are looked for.
    const BlockSearchResult found = blockSearch(text, start, end);
    std::string result(text);
    for (std::string_view inner : found.blocks)
        result = replaceAll(result, rule.occurrence(inner), rule.replacement(inner));
    return result;
}

TEST(BlockReplace, OnePassEqualsLiteralReplacement) {
    std::mt19937 random(11);
    // A small alphabet makes the short random starts and ends turn up in the text often; with all
    // letters hardly a block would form.
    const std::string alphabet = "ab[]/$<";
    auto randomText = [&](std::size_t maxLength) {
        std::string text(random() % (maxLength + 1), ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        return text;
    };
    for (int round = 0; round < 20000; ++round) {
        std::string source = randomText(3) + "$" + randomText(3);
        const std::string replacement = randomText(5);
        const std::size_t wildcard = source.find('$');
        const std::string start = source.substr(0, wildcard);
        const std::string end = source.substr(wildcard + 1);
        if (start.empty() || end.empty())
            continue;
        const std::string text = randomText(40);
        TagTable::Row row{source, replacement};
        BlockRule rule;
        rule.occurrence = [&](std::string_view inner) { return replaceAll(row.source, "$", inner); };
        rule.replacement = [&](std::string_view inner) { return replaceAll(row.replacement, "$", inner); };
        // A $ in the end part is filled with the inner text too, so the occurrence then differs
        // from the block that was found: for the source a$b$ and the inner text x the block is
        // axb$, the occurrence axbx.
        rule.occurrenceIsBlock = end.find('$') == std::string::npos;
        rule.keepsStructure = [&](std::string_view r) { return cannotFormMarker(r, start); };
        std::size_t budget = literalWorkBudget(text.size());
        // The size limit is the largest possible value, so size cuts nothing short and both sides
        // have to agree in full.
        ASSERT_EQ(replaceBlocks(text, start, end, rule, budget, std::size_t(-1)),
                  literalBlocks(text, start, end, rule))
            << "source " << source << " replacement " << replacement << " text " << text;
    }
}

TEST(BlockReplace, CodeProtectionEqualsLiteralReplacement) {
    std::mt19937 random(5);
    const std::string pieces[] = {"[code]", "[/code]", "[", "]", "a", "b", "[b]"};
    for (int round = 0; round < 20000; ++round) {
        std::string post;
        // Whole markers serve as pieces, as single random letters would hardly ever spell [code].
        for (int n = random() % 10; n > 0; --n)
            post += pieces[random() % std::size(pieces)];
        BlockRule rule;
        rule.occurrence = [](std::string_view inner) { return "[code]" + std::string(inner) + "[/code]"; };
        rule.replacement = [](std::string_view inner) {
            return "[code]" + replaceAll(replaceAll(inner, "[", "&#091;"), "]", "&#093;") + "[/code]";
        };
        const std::string expected = literalBlocks(post, "[code]", "[/code]", rule);
        // The table is empty and the pieces contain no < and no line end, so protecting code
        // blocks is the whole conversion here.
        ASSERT_EQ(convertBbcodeBody(post, TagTable()), expected) << post;
    }
}

TEST(BbcodeConversion, GarbageTableAndPostNeitherCrashNorHang) {
    std::mt19937 random(3);
    // An array without a terminator, so sizeof is the number of characters, the NUL among them. No
    // byte here can continue the UTF-8 sequence that F0 begins, so the text is invalid wherever F0
    // occurs.
    const char alphabet[] = {'[', ']', '$', ';', '<', '\r', '\n', 'c', 'o', 'd', 'e', '/', '\0', char(0xF0)};
    auto garbage = [&](std::size_t size) {
        std::string text(size, ' ');
        for (char& c : text)
            c = alphabet[random() % sizeof alphabet];
        return text;
    };
    const TagTable table = TagTable::fromText(garbage(5000));
    const std::string page = convertBbcode(garbage(200000), table, "%1");
    EXPECT_FALSE(page.empty());
}

// Garbage tables that would ask for gigabytes or minutes: a replacement of thousands of "$", rows that
// rewrite every byte of the text one after the other, and rows whose blocks feed on each other (found
// by fuzzing: each pass multiplied the text). Each is cut short within the size limit.
TEST(BbcodeConversion, TablesThatAskForTooMuchAreCutShort) {
    const std::string big = repeat("x", 200000);
    const std::string everyByte = repeat("a", 100000);
    const std::optional<std::string> fuzzed =
        readFileBytes(RELQUILL_FIXTURES "/post/garbage/self-feeding-url-rows");
    ASSERT_TRUE(fuzzed);
    const std::size_t separator = fuzzed->find('\x1e');
    const struct {
        const char* name;
        std::string post;
        std::string table;
    } cases[] = {
        {"thousands of $", "[b]" + big + "[/b]", "[b]$[/b];" + repeat("$", 30000)},
        {"every byte again and again", everyByte, repeat("a;b\r\nb;a\r\n", 20000)},
        {"self-feeding blocks", fuzzed->substr(0, separator), fuzzed->substr(separator + 1)},
    };
    for (const auto& c : cases) {
        const std::string body = convertBbcodeBody(c.post, TagTable::fromText(c.table));
        EXPECT_LE(body.size(), TagTable::sizeLimit(c.post.size())) << c.name;
        EXPECT_FALSE(body.empty()) << c.name;
    }
    // Filled in, 30000 $ times 200000 characters would come to 6 GB, so the row is dropped and the
    // post comes back unchanged.
    EXPECT_EQ(convertBbcodeBody(cases[0].post, TagTable::fromText(cases[0].table)), cases[0].post)
        << "a row that cannot fit is skipped whole";
}

// Work that ran out is said: the page of a conversion cut short opens with a note, and an ordinary
// conversion has none.
TEST(BbcodeConversion, APreviewCutShortSaysSo) {
    const std::string everyByte = repeat("a", 100000);
    const TagTable rewriting = TagTable::fromText(repeat("a;b\r\nb;a\r\n", 20000));
    bool cutShort = false;
    convertBbcodeBody(everyByte, rewriting, &cutShort);
    EXPECT_TRUE(cutShort);
    const std::string page = convertBbcode(everyByte, rewriting, "<html>%1</html>");
    EXPECT_TRUE(page.starts_with("<html>" + std::string(kCutShortNote))) << page.substr(0, 200);
    // 15 is the length of the template <html>%1</html>; the note has to fit within the same bound
    // as the body.
    EXPECT_LE(page.size(), pageSizeLimit(15, everyByte.size()));

    const TagTable ordinary = TagTable::fromText("[b]$[/b];<b>$</b>");
    // cutShort is still true from the conversion above, so this also shows that the call resets
    // it.
    convertBbcodeBody("[b]жирный[/b]", ordinary, &cutShort);
    EXPECT_FALSE(cutShort);
    EXPECT_EQ(convertBbcode("[b]жирный[/b]", ordinary, "%1"), "<b>жирный</b>");
}

} // namespace
} // namespace relquill

namespace relquill {
namespace {

// The table's rows done literally, with nothing skipped: what TagTable::apply must equal.
std::string literalTable(std::string text, const TagTable& table) {
    for (const TagTable::Row& row : table.rows()) {
        const std::size_t wildcard = row.source.find('$');
        if (wildcard == std::string::npos) {
            text = replaceAll(text, row.source, row.replacement);
            continue;
        }
        const std::string start = row.source.substr(0, wildcard);
        const std::string end = row.source.substr(wildcard + 1);
        if (start.empty() || end.empty())
            continue;
        // The inner texts are copied before the first replacement, as the loop below assigns text
        // anew and views into it would dangle.
        std::vector<std::string> inners;
        for (std::string_view inner : blockSearch(text, start, end).blocks)
            inners.emplace_back(inner);
        for (const std::string& inner : inners)
            text =
                replaceAll(text, replaceAll(row.source, "$", inner), replaceAll(row.replacement, "$", inner));
    }
    return text;
}

TEST(TagTable, RowsEqualTheLiteralProcedure) {
    std::mt19937 random(17);
    const std::string alphabet = "ab[]/$;<";
    auto randomText = [&](std::size_t maxLength) {
        std::string text(random() % (maxLength + 1), ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        return text;
    };
    for (int round = 0; round < 5000; ++round) {
        std::string tableText;
        // Between no rows and five; the alphabet has ; in it, so a row can have an empty source or
        // a further separator. Equality holds only while no limit cuts a row, so tables and text
        // are kept tiny.
        for (int rows = random() % 6; rows > 0; --rows)
            tableText += randomText(4) + ";" + randomText(4) + "\r\n";
        const TagTable table = TagTable::fromText(tableText);
        const std::string text = randomText(30);
        ASSERT_EQ(table.apply(text), literalTable(text, table)) << "table " << tableText << " text " << text;
    }
}

} // namespace
} // namespace relquill
