/*
 * Runs cutLongLines() over a table of texts and checks the shortened text, the number of lines cut
 * and the number of the first one, counted from 1.
 */
#include "post/long_lines.h"

#include <gtest/gtest.h>

namespace relquill {
namespace {

TEST(LongLines, CutToTheirFirstCharactersAndCounted) {
    struct Case {
        std::string text;
        std::size_t longest;
        std::string cut;
        std::size_t cutLines;
        std::size_t firstCut;
    };
    const Case cases[] = {
        {"", 3, "", 0, 0},
        {"abc\r\nabcd\r\n", 3, "abc\r\nabc\r\n", 1, 2},
        {"abcd\rxy\nabcdef", 3, "abc\rxy\nabc", 2, 1},
        {"жжжж\r\nжжж", 3, "жжж\r\nжжж", 1, 1}, // characters, not bytes
        {"\r\n\r\nabcd", 2, "\r\n\r\nab", 1, 3},
        {std::string(3000000, 'v') + "\r\nend", 20000, std::string(20000, 'v') + "\r\nend", 1, 1},
    };
    for (const Case& c : cases) {
        const CutLines result = cutLongLines(c.text, c.longest);
        // The start of the text is enough to name a case; one of them has three million
        // characters.
        EXPECT_EQ(result.text, c.cut) << c.text.substr(0, 20);
        EXPECT_EQ(result.cutLines, c.cutLines) << c.text.substr(0, 20);
        EXPECT_EQ(result.firstCut, c.firstCut) << c.text.substr(0, 20);
    }
}

} // namespace
} // namespace relquill
