/*
 * Checks that NamedValues finds a value whatever the case of its name, and that Value turns into
 * text or a number when read.
 */
#include "core/named_values.h"

#include <gtest/gtest.h>

using namespace relquill;

TEST(NamedValues, UnsetNamesReadEmptyAndNamesIgnoreCase) {
    NamedValues values;
    EXPECT_TRUE(values.get("update_time").isEmpty());
    EXPECT_EQ(values.text("update_time"), "");
    values.set("Update_Time", "60000");
    EXPECT_TRUE(values.get("UPDATE_TIME").isText());
    EXPECT_EQ(values.number("update_time"), 60000);
    // Stored in Cyrillic capitals and read back in other cases, so ignoring case must reach past
    // ASCII.
    values.set("ИНДЕКС", 3);
    EXPECT_EQ(values.number("индекс"), 3);
    EXPECT_EQ(values.text("Индекс"), "3");
}

TEST(NamedValues, KindsConvertAsTheyAreRead) {
    EXPECT_EQ(Value(2.5).toText(), "2.5");
    EXPECT_EQ(Value(2.5).toNumber(), 2);
    EXPECT_EQ(Value("12abc").toNumber(), 12);
    EXPECT_EQ(Value(-7).toText(), "-7");
    EXPECT_EQ(Value().toText(), "");
    EXPECT_EQ(Value().toNumber(), 0);
}
