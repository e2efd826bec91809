#include "core/text.h"

#include <gtest/gtest.h>

using namespace relquill;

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

TEST(SplitLines, LineEnds) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(splitLines("a\r\nb\rc\nd"), (V{"a", "b", "c", "d"}));
    EXPECT_EQ(splitLines("a\r\n\r\n"), (V{"a", ""}));
    EXPECT_EQ(splitLines("a"), (V{"a"}));
    EXPECT_EQ(splitLinesAtCr("a\nb\r\nc\rd\r\n"), (V{"a\nb", "c", "d"}));
    EXPECT_EQ(splitLinesAtCr(""), V{});
}
