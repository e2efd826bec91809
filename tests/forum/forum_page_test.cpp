/*
 * Checks how ids and figures are read out of the forum's HTML by text markers. captureFormIds and
 * captureSessionIds return a Capture with the blocks found and a failed flag, and firstForumId
 * picks the first usable id from such blocks. readForumPage fills a ForumPage from a whole page,
 * leaving a figure unset when it is not found. The pages are put together from the marker
 * constants below, which must match the markers the reader looks for.
 */
#include "forum/forum_page.h"

#include "relquill/build_config.h"

#include <gtest/gtest.h>

namespace relquill {
namespace {

const std::string kField = "<input type=\"hidden\" name=\"sid\" value=\"";

TEST(FormIdCapture, FindsEveryHiddenSidFieldAndReportsAFailedSearch) {
    struct Case {
        std::string page;
        std::vector<std::string> blocks;
        bool failed;
    };
    // An opening marker without its end sets failed but keeps the ids read before it: the third
    // page gives "one" and a failure.
    const Case cases[] = {
        {"<form>" + kField + "abc\" /></form>", {"abc"}, false},
        {kField + "one\" />" + kField + "two\" />", {"one", "two"}, false},
        {kField + "one\" />" + kField + "cut off", {"one"}, true},
        {"<input type=\"hidden\" name=\"SID\" value=\"x\" />", {}, true}, // markers match with case
        {"", {}, true},
    };
    for (const Case& c : cases) {
        const Capture found = captureFormIds(c.page);
        EXPECT_EQ(found.blocks, c.blocks) << c.page;
        EXPECT_EQ(found.failed, c.failed) << c.page;
    }
}

TEST(SessionIdCapture, NeedsTheForumHostInTheRedirect) {
    const std::string host = build::kForumHost;
    const Capture good = captureSessionIds("<meta http-equiv=\"refresh\" content=\"3; url=http://" + host +
                                           "/index.php?sid=5e55\" />");
    EXPECT_EQ(good.blocks, std::vector<std::string>{"5e55"});
    EXPECT_FALSE(good.failed);
    const Capture elsewhere = captureSessionIds("url=http://other.example/index.php?sid=5e55\"");
    EXPECT_TRUE(elsewhere.blocks.empty());
    EXPECT_TRUE(elsewhere.failed);
}

// Over HTTPS the forum redirects to https; a forum behind a proxy may still write http.
TEST(SessionIdCapture, OverHttpsTheSecureRedirectFirst) {
    const std::string host = build::kForumHost;
    // With https set, an http redirect counts when there is no https one for the host. In the
    // third page the http one stands first, yet 5ec is taken and p1a left out. Without https, a
    // secure redirect is not matched.
    const struct {
        std::string page;
        bool https;
        std::vector<std::string> blocks;
    } cases[] = {
        {"url=https://" + host + "/index.php?sid=5ec\"", true, {"5ec"}},
        {"url=http://" + host + "/index.php?sid=p1a\"", true, {"p1a"}},
        {"url=http://" + host + "/index.php?sid=p1a\" url=https://" + host + "/index.php?sid=5ec\"",
         true,
         {"5ec"}},
        {"url=https://" + host + "/index.php?sid=5ec\"", false, {}},
        {"url=https://other.example/index.php?sid=5ec\"", true, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(captureSessionIds(c.page, c.https).blocks, c.blocks) << c.page;
}

TEST(ForumIds, OnlyShortRunsOfLatinLettersAndDigitsAndTheFirstOfThemCounts) {
    struct Case {
        std::vector<std::string> blocks;
        std::optional<std::string> first;
    };
    // An id goes into the next request's first line as it is, so a blank or a line break in it
    // would change that request. The longest id accepted has 64 characters: one of 65 is passed
    // over and "Z9" is taken.
    const Case cases[] = {
        {{"f0rm1d"}, "f0rm1d"},
        {{"one", "two"}, "one"},
        {{"", "ok"}, "ok"},
        {{"a b", "a\"b", "a\r\nHost: x", "id\n", "\xD0\xB8\xD0\xB4", "a-b", "a%0D"}, std::nullopt},
        {{std::string(64, 'z')}, std::string(64, 'z')},
        {{std::string(65, 'z'), "Z9"}, "Z9"},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        Capture capture;
        capture.blocks = c.blocks;
        // The last case has no blocks, and calling front() on an empty vector is undefined.
        EXPECT_EQ(firstForumId(capture), c.first) << (c.blocks.empty() ? "" : c.blocks.front());
    }
}

std::string portal(const std::string& inner) {
    return "<html><body>" + inner + "</body></html>";
}

// A figure follows its opening marker and runs to the closing </a>; a name follows kName and runs
// to " ]".
const std::string kUp = "<a title=\"Раздал\" href=\"#\">";
const std::string kDown = "<a title=\"Скачал\" href=\"#\">";
const std::string kRatio = "<a title=\"Ратио\" href=\"#\">";
const std::string kMessages = "Новых ЛС: <strong>";
// Stands between the two counts and is read as a slash: 2, this marker and 5 give "2/5".
const std::string kUnread = "</strong>, Непрочитанных сообщений: <strong>";
const std::string kName = "<img src=\"x\" /> Выход [ ";

TEST(ForumPageReading, ReadsFiguresMessagesAndName) {
    const ForumPage page =
        readForumPage(portal(kUp + "1 GB</a>" + kDown + "2 GB</a>" + kRatio + "0.5</a>" + kMessages + "2" +
                             kUnread + "5</strong></a>" + kName + "Вася ]</a>"));
    EXPECT_EQ(page.uploaded, "1 GB");
    EXPECT_EQ(page.downloaded, "2 GB");
    EXPECT_EQ(page.ratio, "0.5");
    EXPECT_EQ(page.messages, "2/5");
    EXPECT_EQ(page.names, std::vector<std::string>{"Вася"});
}

TEST(ForumPageReading, MissingMarkersLeaveFiguresUnset) {
    const ForumPage page =
        readForumPage(portal(kDown + "2 GB</a>" + kMessages + "0" + kUnread + "4</strong></a>"));
    EXPECT_FALSE(page.uploaded);
    EXPECT_EQ(page.downloaded, "2 GB");
    EXPECT_FALSE(page.ratio);
    EXPECT_EQ(page.messages, "0/4");
    EXPECT_TRUE(page.names.empty());
    const ForumPage empty = readForumPage("");
    // One figure set is enough to make the whole expression true, so this covers all four.
    EXPECT_FALSE(empty.uploaded || empty.downloaded || empty.ratio || empty.messages);
}

TEST(ForumPageReading, NarrowsToTheCodePageAndStopsAtAZeroByte) {
    struct Case {
        std::string ratio; // bytes between the ratio markers
        const char* read;
    };
    // A bad byte, or a character the code page lacks, becomes one "?". The first case is split
    // into two literals because the escape would otherwise take the 2 as a further hex digit.
    const Case cases[] = {
        {"1\xFF"
         "2",
         "1?2"},           // not UTF-8
        {"1\xC3(", "1?("}, // a broken sequence
        {"日本", "??"},    // outside the code page
        {"€ ё", "€ ё"},    // inside it
    };
    for (const Case& c : cases)
        EXPECT_EQ(readForumPage(kRatio + c.ratio + "</a>").ratio, c.read) << c.ratio;

    // The zero is added as a string of length 1, since a "\0" literal would count as an empty one.
    // The upload figure before it is read; the download figure and the name after it are not.
    std::string withZero = kUp + "7</a>" + std::string(1, '\0') + kDown + "8</a>" + kName + "x ]";
    const ForumPage page = readForumPage(withZero);
    EXPECT_EQ(page.uploaded, "7");
    EXPECT_FALSE(page.downloaded);
    EXPECT_TRUE(page.names.empty());
}

TEST(ForumPageReading, LaterBlocksWinAndEveryNameIsListed) {
    // Both unread markers inside the last message block turn into slashes, which gives "3/3/3".
    const ForumPage page =
        readForumPage(kUp + "1</a>" + kUp + "2</a>" + kName + "a ]" + kName + "b ]" + kMessages +
                      "1</strong></a>" + kMessages + "3" + kUnread + "3" + kUnread + "3</strong></a>");
    EXPECT_EQ(page.uploaded, "2");
    EXPECT_EQ(page.names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(page.messages, "3/3/3");
}

TEST(ForumPageReading, FiguresLongerThanTheBoundCountAsNotFound) {
    // Counted in characters: a Cyrillic name of the full length is twice as many bytes.
    const std::string longest = std::string(kLongestPageFigure, '7');
    const std::string tooLong = longest + "7";
    std::string cyrillic;
    // The string constructor used above repeats a single char, and this letter takes two bytes.
    for (std::size_t i = 0; i < kLongestPageFigure; ++i)
        cyrillic += "я";
    const std::string megabytes(3 << 20, '9'); // the page that showed it held 30 MB
    struct Case {
        std::string figure;
        bool kept;
    };
    const Case cases[] = {{longest, true}, {cyrillic, true}, {tooLong, false}, {megabytes, false}};
    for (const Case& c : cases) {
        // A figure too long is skipped: the earlier one of its kind stays.
        const ForumPage page = readForumPage(kUp + "1</a>" + kUp + c.figure + "</a>" + kRatio + c.figure +
                                             "</a>" + kMessages + "2</strong></a>" + kMessages + c.figure +
                                             "</strong></a>" + kName + c.figure + " ]");
        // The ratio has no earlier figure to fall back on, so a skipped one leaves it unset, while
        // the upload figure stays "1" and the messages "2".
        const std::optional<std::string> expected =
            c.kept ? std::optional<std::string>(c.figure) : std::nullopt;
        // The size is printed in place of the figure, which is 3,145,728 characters long in one
        // case.
        EXPECT_EQ(page.uploaded, c.kept ? c.figure : "1") << c.figure.size();
        EXPECT_EQ(page.ratio, expected) << c.figure.size();
        EXPECT_EQ(page.messages, c.kept ? c.figure : "2") << c.figure.size();
        EXPECT_EQ(page.names, c.kept ? std::vector<std::string>{c.figure} : std::vector<std::string>{})
            << c.figure.size();
    }
    // The bound is on the counts as shown: the unread marker between them does not count.
    EXPECT_EQ(readForumPage(kMessages + std::string(200, '1') + kUnread + "5</strong></a>").messages,
              std::string(200, '1') + "/5");
}

} // namespace
} // namespace relquill
