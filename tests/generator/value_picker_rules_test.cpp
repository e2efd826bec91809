#include "generator/value_picker_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace relquill;

TEST(PickedText, JoinsTheMarkedValuesAndTrimsOnlyTheEnds) {
    struct Case {
        std::vector<std::string> marked;
        std::string expected;
    };
    const Case cases[] = {
        {{"a", "b"}, "a, b"},
        {{"a"}, "a"},
        {{}, ""},
        {{"x,"}, "x"},               // a trailing comma of the last value goes
        {{"a,", "b"}, "a,, b"},      // inner commas stay
        {{" a ", " b "}, "a ,  b "}, // spaces only at the ends, and before the commas go
        {{",a", "b,,"}, "a, b"},     // commas at both ends, however many
        {{"a", ""}, "a, "},          // commas go after spaces, so a space can be left
        {{"", "a"}, " a"},
        {{"", ""}, " "},
        {{"Драма", "Комедия"}, "Драма, Комедия"},
        {{"a\nb"}, "a\nb"},   // a lone LF inside a value is no line break
        {{"\ta\t"}, "\ta\t"}, // only spaces are trimmed
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& value : c.marked)
            shown += "[" + value + "]";
        EXPECT_EQ(pickedText(c.marked), c.expected) << shown;
    }
}
