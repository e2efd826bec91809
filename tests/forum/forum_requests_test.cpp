/*
 * Pins the bytes of the HTTP requests sent to the forum, from the encoding of one form value up to
 * whole requests. Expected texts are put together from the header constants below, in the order
 * the headers must have on the wire. Values are UTF-8 in the program and turn into bytes of the
 * forum's code page on their way into a request.
 */
#include "forum/forum_requests.h"

#include "relquill/build_config.h"

#include <gtest/gtest.h>

#include <string>

namespace relquill {
namespace {

const std::string kHost = build::kForumHost;
// Used by the GET requests below, where the extra CR LF after kAgent is the blank line that ends
// the headers; the submission sends its own set.
const std::string kAccept =
    "Accept: application/xml,application/xhtml+xml,text/html;q=0.9,text/plain;q=0.8,image/png,*/*;q=0.5\r\n"
    "Accept-Charset: windows-1251,utf-8;q=0.7,*;q=0.3\r\n"
    "Accept-Encoding: deflate\r\n"
    "Accept-Language: ru-RU,ru;q=0.8,en-US;q=0.6,en;q=0.4\r\n"
    "Connection: keep-alive\r\n";
const std::string kAgent = "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n";

TEST(QueryEncoding, EncodesEveryByteButLettersAndDigitsOfTheCodePage) {
    struct Case {
        const char* value;
        const char* encoded;
    };
    // A Cyrillic letter is one byte in the code page, so "Вход" gives four escapes and not the
    // eight of UTF-8. A space becomes %20, not "+".
    const Case cases[] = {
        {"Вход", "%C2%F5%EE%E4"},
        {"./index.php", "%2E%2Findex%2Ephp"},
        {"ab c", "ab%20c"},
        {"&", "%26"},
        {"=", "%3D"},
        {"+", "%2B"},
        {"AZaz09", "AZaz09"},
        {"ёЁ", "%B8%A8"},
        {"-_~*", "%2D%5F%7E%2A"},
        {"日", "%3F"}, // outside the code page: "?" before encoding
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(queryEncode({{"v", c.value}}), std::string("v=") + c.encoded) << c.value;
    EXPECT_EQ(queryEncode({{"a", "1"}, {"b", "x y"}, {"c", ""}}), "a=1&b=x%20y&c=");
    EXPECT_EQ(queryEncode({}), "");
}

TEST(RequestTemplates, FillPlaceholdersOnceAndKeepDoublePercent) {
    struct Case {
        const char* text;
        int count;
        std::vector<std::string> values;
        const char* filled;
    };
    // The count decides which numbers are placeholders, however many values are passed: with a
    // count of 1, "%2" stays although "Y" is there. Within the count a missing value leaves
    // nothing, so "a%3b" gives "ab".
    const Case cases[] = {
        {"a%1b", 1, {"X"}, "aXb"},         {"%%1", 1, {"X"}, "%1"},
        {"%1-%2", 2, {"%2", "Y"}, "%2-Y"}, // inserted text is not searched again
        {"%10", 1, {"X"}, "%10"},          // followed by a digit: not a placeholder
        {"a%3b", 3, {"X"}, "ab"},          // a missing value is empty
        {"%2", 1, {"X", "Y"}, "%2"},       // beyond the template's count
        {"100%", 1, {"X"}, "100%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fillRequestTemplate(c.text, c.count, c.values), c.filled) << c.text;
}

TEST(Requests, LogInPageIsByteExact) {
    EXPECT_EQ(logInPageRequest(), "GET /ucp.php?mode=login HTTP/1.1\r\nHost: " + kHost + "\r\n" + kAccept +
                                      "Referer: http://" + kHost + "/\r\n" + kAgent + "\r\n");
}

TEST(Requests, LogInSubmissionIsByteExactWithTheBodyLengthInBytes) {
    // The "й" is the single byte E9 in the code page. The length header counts the body after
    // encoding.
    const std::string body = "mode=login&username=ab%20c&password=%26%3D%2B%E9&autologin=1&viewonline=0"
                             "&sid=f0rm&login=%C2%F5%EE%E4&redirect=%2E%2Findex%2Ephp";
    EXPECT_EQ(logInSubmissionBody("ab c", "&=+й", "f0rm"), body);
    EXPECT_EQ(logInSubmissionRequest("ab c", "&=+й", "f0rm"),
              "POST /ucp.php?sid=f0rm HTTP/1.1\r\nHost: " + kHost +
                  "\r\nConnection: keep-alive\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                  "Referer: http://" +
                  kHost + "/ucp.php?mode=login&f0rm\r\n" + kAgent +
                  "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    // The form id goes into the request line as found; only the body encodes it.
    const std::string odd = logInSubmissionRequest("u", "p", "a b");
    // rfind with position 0 can match at the start only, so this checks how the request begins.
    EXPECT_EQ(odd.rfind("POST /ucp.php?sid=a b HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(odd.find("&sid=a%20b&"), std::string::npos);
}

TEST(Requests, IndexAndPageAreByteExact) {
    EXPECT_EQ(forumIndexRequest("s1d"), "GET /index.php?sid=s1d HTTP/1.1\r\nHost: " + kHost + "\r\n" +
                                            kAccept + "Referer: http://" + kHost +
                                            "/ucp.php?mode=login&sid=s1d\r\n" + kAgent + "\r\n");
    // The page path already ends in "?", so the id is added as "&sid=" and the target reads
    // "/portal.php?&sid=s1d".
    EXPECT_EQ(forumPageRequest("portal.php?", "s1d"), "GET /portal.php?&sid=s1d HTTP/1.1\r\nHost: " + kHost +
                                                          "\r\n" + kAccept + "Referer: http://" + kHost +
                                                          "/index.php?sid=s1d\r\n" + kAgent + "\r\n");
}

// The two UTF-8 pairs become E6 and 98, one byte each. The 26 bytes compared are 19 up to "sid=",
// these 2, and 5 for " HTTP".
TEST(Requests, SessionIdsTakenFromARepliesGoBackAsTheSameBytes) {
    // Ids are kept as UTF-8 inside the program; on the wire they are the forum's own bytes again.
    EXPECT_EQ(forumIndexRequest("\xD0\xB6\xC2\x98").substr(0, 26), "GET /index.php?sid=\xE6\x98 HTTP");
}

} // namespace
} // namespace relquill
