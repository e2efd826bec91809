// The chat log's HTML.
#include "chat/chat_log.h"
#include "core/text.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace relquill {
namespace {

// Feeds lines to a ChatLog with a fixed clock and compares the HTML it builds character by
// character. chatEntry and systemEntry spell out the expected table for one entry, and makeLog
// supplies the folder, the path separator and the time they assume. Entries pile up in the log,
// and each accepted one hands the whole page, which is the template with the log in place of %1,
// to the page callback.
const std::string kFolder = "C:\\relquill\\";

ChatLog makeLog(std::vector<std::string>* pages = nullptr) {
    // The clock is a function passed in; returning the same time on each call is what makes whole
    // entries comparable.
    ChatLog log(kFolder, '\\', [] { return std::string("09:05:03"); });
    if (pages)
        log.setPageReady([pages](const std::string& page) { pages->push_back(page); });
    return log;
}

std::string chatEntry(const std::string& author, const std::string& message) {
    return "\r\n<TABLE><tbody>\r\n<tr class=\"hdr\"><td>[09:05:03] <strong>" + author +
           "</strong></td></tr>\r\n<tr class=\"msgs1\"><td>" + message + "</td></tr>\r\n</tbody></TABLE>";
}

std::string systemEntry(const std::string& text) {
    return "\r\n<TABLE><tbody>\r\n<tr><td class=\"hdr\" width=\"100%\">[09:05:03]</td></tr>\r\n"
           "<tr><td class=\"syst\">" +
           text + "</td></tr>\r\n</tbody></TABLE>";
}

// Two backslashes stand before img: the one that ends the folder and one more.
const std::string kSmile = "<img src=\"file:///C:\\relquill\\\\img\\icon_smile.gif\">";
const std::string kWink = "<img src=\"file:///C:\\relquill\\\\img\\icon_wink.gif\">";
const std::string kSad = "<img src=\"file:///C:\\relquill\\\\img\\icon_sad.gif\">";

TEST(ChatLog, ChatLines) {
    struct Case {
        const char* typed;
        std::string author;
        std::string message;
    };
    // The order of replacements shows in "<)": the bracket first becomes "&lt;", and its semicolon
    // then forms ";)" with the next character, which leaves "&lt" and the wink. Only "<" is
    // escaped, only CR LF becomes a break, and the author ends at the first semicolon.
    const std::vector<Case> cases = {
        {"anna;hi :)", "anna", "hi " + kSmile},
        {"anna;a\r\nb", "anna", "a<br>b"},
        {"anna;<b>x</b>", "anna", "&lt;b>x&lt;/b>"},
        {"anna;<)", "anna", "&lt" + kWink},
        {"anna;:);):(", "anna", kSmile + kWink + kSad},
        {"<i>;x;y & \"z\" > 100%1", "&lt;i>", "x;y & \"z\" > 100%1"},
        {";", "", ""},
        {"anna;a\rb\n", "anna", "a\rb\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ChatLog log = makeLog();
        EXPECT_TRUE(log.addChatLine(c.typed));
        EXPECT_EQ(log.log(), chatEntry(c.author, c.message));
    }
}

TEST(ChatLog, SystemLinesKeepTheirText) {
    ChatLog log = makeLog();
    // System text is inserted as it is: no escaping, no pictures, no breaks.
    log.addSystemLine("line one\r\n<b>two</b> :)");
    EXPECT_EQ(log.log(), systemEntry("line one\r\n<b>two</b> :)"));
}

TEST(ChatLog, EveryEntryHandsOnTheWholePage) {
    std::vector<std::string> pages;
    ChatLog log = makeLog(&pages);
    // Without a semicolon there is no author, so the line is refused: no entry, no page.
    EXPECT_FALSE(log.addChatLine("no semicolon"));
    EXPECT_TRUE(pages.empty());
    EXPECT_TRUE(log.log().empty());

    log.addSystemLine("соединение установлено, авторизация");
    log.addChatLine("anna;hi");
    log.addSystemLine("x");
    // Three accepted entries, three pages; the refused line adds none.
    ASSERT_EQ(pages.size(), 3u);
    const std::string expectedLog =
        systemEntry("соединение установлено, авторизация") + chatEntry("anna", "hi") + systemEntry("x");
    EXPECT_EQ(log.log(), expectedLog);
    EXPECT_EQ(log.log().substr(0, 2), "\r\n");
    // The last page holds all three entries, the first page only the first one.
    EXPECT_EQ(pages.back(), fillMask(ChatLog::pageTemplate(), {expectedLog}));
    EXPECT_EQ(pages[0],
              fillMask(ChatLog::pageTemplate(), {systemEntry("соединение установлено, авторизация")}));
}

TEST(ChatLog, PageTemplate) {
    const std::string& page = ChatLog::pageTemplate();
    const std::vector<std::string_view> lines = splitLines(page);
    ASSERT_EQ(lines.size(), 43u);
    EXPECT_EQ(lines[0], "<html>");
    EXPECT_EQ(lines[5], "\tfont-family: \"Lucida Grande\";");
    EXPECT_EQ(lines[14], "\twidth: \"100%\";");
    EXPECT_EQ(lines[17], "        border-bottom: 5px solid white; ");
    EXPECT_EQ(lines[25], "{       ");
    EXPECT_EQ(lines[39], "<body onload='window.scrollTo(0, 100000);'>");
    EXPECT_EQ(lines[40], "%1");
    EXPECT_EQ(lines[42], "</html>");
    EXPECT_EQ(page.substr(page.size() - 7), "</html>");
    // Once the CR LF pairs are taken out, a leftover CR or LF would be a line end of another kind.
    const std::string joined = replaceAll(page, "\r\n", "");
    EXPECT_EQ(joined.find_first_of("\r\n"), std::string::npos); // lines joined by CR LF only

    ChatLog log = makeLog();
    // A new log already has a page: the template with nothing in place of %1.
    EXPECT_EQ(log.page(), fillMask(page, {""}));
}

TEST(ChatLog, PictureAddressOnPosixPaths) {
    ChatLog log("/opt/relquill/", '/', [] { return std::string("00:00:00"); });
    // The folder starts with a slash, yet the address has three slashes after "file:" and not
    // four, and a single one before img.
    EXPECT_EQ(log.pictureTag("sad"), "<img src=\"file:///opt/relquill/img/icon_sad.gif\">");
}

TEST(ChatLog, TimeStampIsLocalTime) {
    // The real time changes, so only the form is checked: hours 00 to 23, minutes and seconds 00
    // to 59.
    EXPECT_TRUE(
        std::regex_match(ChatLog::localTimeStamp(), std::regex("([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]")));
}

} // namespace
} // namespace relquill
