/*
 * Checks the text helpers with tables of inputs and expected results, and the search class against
 * std::string_view::find on generated texts. The search test walks both searches through a text in
 * step, so the first place where they differ ends the test.
 */
#include "core/needle_finder.h"
#include "core/text.h"

#include <gtest/gtest.h>

#include <random>

using namespace relquill;

// One sign may come first, then digits are read up to the first other character: "12abc3" gives 12
// and "+-1" gives 0. A number too large stops at the largest long long.
TEST(TextToInt, FollowsTheSignAndDigitsRule) {
    const struct {
        const char* text;
        long long expected;
    } cases[] = {{"", 0},
                 {"abc", 0},
                 {"42", 42},
                 {"+7", 7},
                 {"-15x", -15},
                 {" 5", 0},
                 {"60000", 60000},
                 {"12abc3", 12},
                 {"-", 0},
                 {"+-1", 0},
                 {"99999999999999999999", 9223372036854775807LL}};
    for (const auto& c : cases)
        EXPECT_EQ(textToInt(c.text), c.expected) << c.text;
}

// The search goes on after the inserted text: "aaaa" with "aa" to "a" gives "aa", where a second
// pass would give "a". An empty search text leaves the input as it is.
TEST(ReplaceAll, NeverRescansInsertedText) {
    const struct {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    } cases[] = {
        {"aaa", "a", "aa", "aaaaaa"}, {"abcabc", "b", "", "acac"}, {"xyz", "", "q", "xyz"},
        {"aaaa", "aa", "a", "aa"},    {"", "a", "b", ""},          {"[b]x[b]", "[b]", "<b>", "<b>x<b>"},
        {"abab", "aba", "X", "Xb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(replaceAll(c.text, c.from, c.to), c.expected) << c.text << " " << c.from;
}

// A placeholder's number is read with all its digits, so "%12" with one value stays "%12" and does
// not become "x2", while "%10" with ten values gives "j".
TEST(FillMask, PlaceholdersPercentAndLargeIndices) {
    const std::vector<std::string> ten = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    const struct {
        const char* mask;
        std::vector<std::string> values;
        const char* expected;
    } cases[] = {
        {"relquill v%1", {"0.2.0"}, "relquill v0.2.0"},
        {"100%%", {}, "100%"},
        {"%12", {"x"}, "%12"},
        {"%1%2", {"%2", "y"}, "%2y"},
        {"%10-%1", ten, "j-a"},
        {"%%1", {"x"}, "%1"},
        {"50% off", {"x"}, "50% off"},
        {"%", {"x"}, "%"},
        {"%0", {"x"}, "%0"},
        {"%3", {"x"}, "%3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fillMask(c.mask, c.values), c.expected) << c.mask;
}

// A search fails when it finds no block or when an opening marker has no closing one after it;
// blocks read before that are kept. A block runs to the nearest closing marker, so "x<a>y" may
// hold an opening one.
TEST(BlockSearch, ReportsBlocksInOrderAndFailure) {
    const struct {
        const char* text;
        std::vector<std::string> blocks;
        bool failed;
    } cases[] = {
        {"<a>1</a><a>2</a>", {"1", "2"}, false}, {"nothing here", {}, true},
        {"<a>1</a><a>2", {"1"}, true},           {"<a></a>", {""}, false},
        {"<a>x<a>y</a>", {"x<a>y"}, false},
    };
    for (const auto& c : cases) {
        const auto result = blockSearch(c.text, "<a>", "</a>");
        EXPECT_EQ(std::vector<std::string>(result.blocks.begin(), result.blocks.end()), c.blocks) << c.text;
        EXPECT_EQ(result.failed, c.failed) << c.text;
    }
}

TEST(Trim, BlanksOrTheGivenCharactersAroundOnly) {
    EXPECT_EQ(trimBlanks(" \t a b \t"), "a b");
    EXPECT_EQ(trimBlanks("\r\na\r\n"), "\r\na\r\n");
    EXPECT_EQ(trimCharacters("'\"./x?t=7\" '", "'\" "), "./x?t=7");
    EXPECT_EQ(trimCharacters(" \t ", " \t"), "");
    EXPECT_EQ(trimCharacters("", " "), "");
}

// A line end at the very end adds no empty line. splitLinesAtCr ends a line at a CR, with or
// without an LF after it, and leaves a lone LF inside the line.
TEST(SplitLines, LineEnds) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(splitLines("a\r\nb\rc\nd"), (V{"a", "b", "c", "d"}));
    EXPECT_EQ(splitLines("a\r\n\r\n"), (V{"a", ""}));
    EXPECT_EQ(splitLines("a"), (V{"a"}));
    EXPECT_EQ(splitLinesAtCr("a\nb\r\nc\rd\r\n"), (V{"a\nb", "c", "d"}));
    EXPECT_EQ(splitLinesAtCr(""), V{});
}

// Every occurrence, overlapping or not, in the order and places the library's search gives, for short
// needles and long ones over texts that repeat them almost.
TEST(NeedleFinder, FindsWhatTheLibraryFinds) {
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(23);
    auto randomText = [&](std::size_t length, std::string_view alphabet) {
        std::string text(length, ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        return text;
    };
    for (int round = 0; round < 3000; ++round) {
        const std::string_view alphabet = round % 2 ? "ab" : "abc";
        const std::string period = randomText(1 + random() % 3, alphabet);
        std::string needle;
        // The bound is drawn again on each pass and is at least 1, so the needle is never empty.
        while (needle.size() < 1 + random() % 80)
            needle += period;
        std::string text;
        while (text.size() < random() % 400)
            text += random() % 4 ? needle.substr(0, random() % (needle.size() + 1)) : randomText(3, alphabet);
        for (const bool overlapping : {true, false}) {
            NeedleFinder finder(needle);
            std::size_t expected = std::string_view(text).find(needle);
            std::size_t found = finder.find(text);
            for (; expected != std::string_view::npos;) {
                ASSERT_EQ(found, expected) << "needle " << needle << " text " << text;
                // With "aa" in "aaa", a step of 1 finds places 0 and 1, and a step of 2 finds just
                // 0.
                const std::size_t next = expected + (overlapping ? 1 : needle.size());
                expected = std::string_view(text).find(needle, next);
                found = finder.find(text, next);
            }
            ASSERT_EQ(found, std::string_view::npos) << "needle " << needle << " text " << text;
        }
        // Asked again from the start (or from anywhere), it starts again.
        NeedleFinder finder(needle);
        // The result is dropped: this call is here to leave the finder in mid-text before the next
        // search.
        finder.find(text, text.size() / 2);
        ASSERT_EQ(finder.find(text), std::string_view(text).find(needle));
    }
}
