#include "monitor/new_message_check.h"

#include "forum/forum_session.h"
#include "forum/login_fields.h"
#include "support/fake_platform.h"
#include "support/test_forum/test_forum.h"

#include <QSignalSpy>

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
        {"figures emptied by a log-out leave the announced ones",
         {{"1/3", true}, {"", false}, {"1/3", false}}},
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

struct MemberFields : LoginFields {
    QString userName() const override { return QStringLiteral("member"); }
    QString password() const override { return QStringLiteral("secret"); }
};

// "выйти из аккаунта" and a new log-in against the test forum, the check ticking all along as the main
// window's timer does: after the new log-in only what is new since the last announcement raises the
// popup, and what it announces is what the account panel shows (`msg`).
TEST(NewMessageCheck, ALogOutAndANewLogInAnnounceOnlyWhatIsNew) {
    struct Case {
        const char* what;
        int newBefore, unreadBefore; // the inbox at the first log-in, announced then
        int newAfter, unreadAfter;   // the inbox at the second log-in
        bool raised;
    };
    const Case cases[] = {
        {"the same inbox is nothing new", 1, 3, 1, 3, false},
        {"messages read meanwhile are nothing new", 1, 3, 0, 3, false},
        {"a message that came meanwhile is announced", 1, 3, 2, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestForum forum;
        ASSERT_TRUE(forum.listen());
        NamedValues values;
        test::FakeMessageBoxes boxes;
        MemberFields fields;
        ForumSession session(values, boxes, fields);
        values.set("host", "127.0.0.1"); // after the session, which sets the built-in forum
        values.set("port", forum.port());
        values.set("https", "0");
        QSignalSpy pages(&session, &ForumSession::pageParsed);
        NewMessageCheck check;
        const auto tick = [&] { return check.tick(values.get("msg")); };

        forum.setMessages(c.newBefore, c.unreadBefore);
        session.logIn();
        ASSERT_TRUE(pages.wait(8000));
        EXPECT_TRUE(tick());
        EXPECT_FALSE(tick());

        session.logOut();
        EXPECT_FALSE(tick());
        EXPECT_FALSE(tick());

        forum.setMessages(c.newAfter, c.unreadAfter);
        pages.clear();
        session.logIn();
        ASSERT_TRUE(pages.wait(8000));
        const std::string shown = std::to_string(c.newAfter) + "/" + std::to_string(c.unreadAfter);
        ASSERT_EQ(values.text("msg"), shown);
        EXPECT_EQ(tick(), c.raised);
        EXPECT_FALSE(tick());
        EXPECT_EQ(check.announced().toText(), shown);
        EXPECT_TRUE(boxes.shown.empty());
    }
}
