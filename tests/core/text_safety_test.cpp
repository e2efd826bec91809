#include "core/text_safety.h"

#include <gtest/gtest.h>

using namespace relquill;

namespace {

// Names of files in a shared folder reach the terminal: none of them may steer it.
TEST(TerminalSafe, EscapesControlsAndStrayBytesAndKeepsEverythingElse) {
    const struct {
        std::string text;
        std::string shown;
        bool utf8;
    } cases[] = {
        {"Фильм (2008)/рус.srt", "Фильм (2008)/рус.srt", true},
        {"海洋 🎬 C:\\x1b", "海洋 🎬 C:\\x1b", true}, // a backslash stays; escaping twice is harmless
        {"a\nb\r\tc", "a\\nb\\r\\tc", true},
        {"\x1b]0;title\x07\x1b[2J", "\\x1b]0;title\\x07\\x1b[2J", true},
        {std::string("nul\0del\x7f", 8), "nul\\x00del\\x7f", true},
        {"\xc2\x9b"
         "31m \xc2\x85 \xc2\xa0",
         "\\u009b31m \\u0085 \xc2\xa0", true}, // C1, then a no-break space
        {"\x9b"
         "31m",
         "\\x9b31m", false}, // a bare C1 byte
        {"\xff\xfe ok \xd0", "\\xff\\xfe ok \\xd0", false},
        {"\xc0\xaf \xed\xa0\x80", "\\xc0\\xaf \\xed\\xa0\\x80", false}, // overlong, surrogate
        {"\xef\xbf\xbd", "\xef\xbf\xbd", true},                         // a real U+FFFD
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(terminalSafe(c.text), c.shown);
        EXPECT_EQ(terminalSafe(c.shown), c.shown);
        EXPECT_EQ(isValidUtf8(c.text), c.utf8);
    }
}

} // namespace
