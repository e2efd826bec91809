#include "monitor/new_message_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace relquill;

TEST(NewMessageCheck, RaisesOnlyWhenTheFiguresGrowAsText) {
    struct Tick {
        std::optional<std::string> msg; // nothing: the forum session has read no page yet
        bool raised;
    };
    struct Case {
        const char* what;
        std::vector<Tick> ticks;
    };
    const Case cases[] = {
        {"unset figures never raise", {{std::nullopt, false}, {std::nullopt, false}}},
        {"a rise is announced once", {{"1/3", true}, {"2/3", true}, {"2/3", false}, {"2/3", false}}},
        {"lower figures raise nothing", {{"1/3", true}, {"0/2", false}}},
        {"compared as text, 10/12 is below 9/9", {{"9/9", true}, {"10/12", false}}},
        {"a longer text with the same start is greater", {{"1/3", true}, {"1/30", true}}},
        {"an empty inbox on the first page is nothing new", {{"0/0", false}, {"0/1", true}}},
        {"letters compare without regard to case",
         {{"a/1", true}, {"A/1", false}, {"Б/1", true}, {"б/1", false}}},
        // Once the member has read his messages the figures fall; the next new message is announced.
        {"fallen figures are followed down", {{"1/3", true}, {"0/2", false}, {"1/3", true}, {"1/3", false}}},
        {"following down still compares as text", {{"9/9", true}, {"10/12", false}, {"11/12", true}}},
        {"unset figures leave the announced ones", {{"2/3", true}, {std::nullopt, false}, {"2/3", false}}},
    };
    for (const Case& c : cases) {
        NewMessageCheck check;
        for (std::size_t i = 0; i < c.ticks.size(); ++i) {
            const Tick& tick = c.ticks[i];
            const Value msg = tick.msg ? Value(*tick.msg) : Value();
            EXPECT_EQ(check.tick(msg), tick.raised) << c.what << ", tick " << i;
        }
    }
}

TEST(NewMessageCheck, StartsFromAnEmptyInboxAndRemembersWhatItAnnounced) {
    NewMessageCheck check;
    EXPECT_EQ(check.announced().toText(), "0/0");
    check.tick(Value("2/5"));
    EXPECT_EQ(check.announced().toText(), "2/5");
}
