// Reading the forum's posting form and building its submissions.
#include "core/cp1251.h"
#include "forum/http_reply.h"
#include "forum/posting_page.h"
#include "forum/posting_request.h"

#include <gtest/gtest.h>

namespace relquill {
namespace {

// Recodes the finished page to windows-1251, so the tests hand the reader the bytes a board in
// that charset would send. The Cyrillic letter in the title puts a non-ASCII byte into pages whose
// head and body are plain ASCII. A UTF-8 page must not be built here, because its text would be
// converted too.
std::string page(std::string_view head, std::string_view body) {
    return utf8ToCp1251("<!DOCTYPE html><html><head>" + std::string(head) + "<title>Т</title></head><body>" +
                        std::string(body) + "</body></html>");
}

// Each control stands for one submission rule: a checked box without a value, an unchecked box, a
// radio pair, a select with a chosen option, one without, and a disabled one. The attachment field
// sits inside a div, so a reader that looked just at direct children of the form would lose it.
// Several tests share this form, and a change here shifts the part indexes that
// PartsKeepEveryControlAndFillTheTopic relies on.
const std::string kForm =
    "<form id=\"postform\" action=\"./posting.php?mode=post&amp;f=12&amp;sid=abc\" method=\"post\" "
    "enctype=\"multipart/form-data\">"
    "<input type=\"text\" name=\"subject\" value=\"старое\">"
    "<textarea name=\"message\">строка</textarea>"
    "<input type=\"checkbox\" name=\"attach_sig\" checked>"
    "<input type=\"checkbox\" name=\"notify\" value=\"1\" checked=\"checked\">"
    "<input type=\"checkbox\" name=\"disable_bbcode\">"
    "<input type=\"radio\" name=\"poll\" value=\"a\"><input type=\"radio\" name=\"poll\" value=\"b\" checked>"
    "<select name=\"topic_type\"><option value=\"0\">обычная</option><option "
    "selected>Важная</option></select>"
    "<select name=\"icon\"><option value=\"7\">a</option><option value=\"8\">b</option></select>"
    "<select name=\"off\" disabled><option value=\"9\" selected>c</option></select>"
    "<input type=\"hidden\" name=\"lastclick\" value=\"1700000000\">"
    "<input type=\"hidden\" name=\"form_token\" value=\"tok\">"
    "<div><input type=\"hidden\" name=\"attachment_data[0][attach_id]\" value=\"5\"></div>"
    "<input type=\"hidden\" name=\"x\" value=\"a&amp;b&lt;&quot;\">"
    "<input type=\"file\" name=\"fileupload\">"
    "<input type=\"submit\" name=\"add_file\" value=\"Добавить файл\">"
    "<input type=\"submit\" name=\"post\" value=\"Отправить\">"
    "<button name=\"save\" value=\"Черновик\">Сохранить</button>"
    "<input type=\"reset\" name=\"reset\"><input type=\"button\" name=\"b\">"
    "</form>";

TEST(PostingPage, ReadsTheFormAsABrowserWouldSubmitIt) {
    const PostingPage read = readPostingPage(page("<meta charset=\"windows-1251\">", kForm), "");
    ASSERT_TRUE(read.problem.empty()) << read.problem;
    EXPECT_TRUE(read.hasForm);
    EXPECT_EQ(read.charset, "windows-1251");
    // The markup holds &amp;amp; between the parameters, so this passes just when references in
    // attributes are decoded.
    EXPECT_EQ(read.action, "./posting.php?mode=post&f=12&sid=abc");
    // Controls are compared in page order. attach_sig has no value and becomes "on"; topic_type's
    // chosen option has none either, so its text "Важная" is used; icon has no chosen option and
    // falls back to the first, 7. The unchecked disable_bbcode and the disabled "off" are left
    // out.
    const std::vector<FormControl> expected = {{"subject", "старое"}, {"message", "строка"},
                                               {"attach_sig", "on"},  {"notify", "1"},
                                               {"poll", "b"},         {"topic_type", "Важная"},
                                               {"icon", "7"},         {"lastclick", "1700000000"},
                                               {"form_token", "tok"}, {"attachment_data[0][attach_id]", "5"},
                                               {"x", "a&b<\""}};
    EXPECT_EQ(read.controls, expected);
    // Submit buttons are kept apart from the controls because a browser sends just the one that
    // was pressed. "save" reports its value attribute, not the label between its tags, and the
    // reset and plain buttons do not appear.
    const std::vector<FormControl> buttons = {
        {"add_file", "Добавить файл"}, {"post", "Отправить"}, {"save", "Черновик"}};
    EXPECT_EQ(read.submitButtons, buttons);
    EXPECT_EQ(read.fileFields, std::vector<std::string>{"fileupload"});
    EXPECT_FALSE(read.askedForPassword);
}

TEST(PostingPage, ErrorsTopicLinksAndLogInPages) {
    const PostingPage refused = readPostingPage(
        page("", "<p class=\"x error\">Вы должны <b>указать</b>\n  <script>alert(1)</script>заголовок.</p>" +
                     kForm),
        "windows-1251");
    // The box is found although "error" is the second of its two classes. Tags are dropped while
    // their text stays, the script's text included, and the line break with its two spaces shrinks
    // to one space.
    EXPECT_EQ(refused.errors, "Вы должны указать alert(1)заголовок.");
    EXPECT_TRUE(refused.hasForm);

    const PostingPage done = readPostingPage(
        page("<meta http-equiv=\"refresh\" content=\"3; url=./viewtopic.php?f=12&amp;t=345\">",
             "<a href=\"./index.php\">x</a><a href=\"viewtopic.php?f=1&amp;t=2\">y</a>"),
        "");
    // The refresh target comes first, then the anchors in page order; the index.php link is not
    // collected. Both addresses have their &amp;amp; decoded but keep their form otherwise, so
    // "./" is still there.
    EXPECT_EQ(done.topicLinks,
              (std::vector<std::string>{"./viewtopic.php?f=12&t=345", "viewtopic.php?f=1&t=2"}));
    // The forum number picks the link: 12 finds the refresh target and 1 the anchor, each given
    // back without a leading "./". Forum 3 has no link, so there is no topic.
    EXPECT_EQ(topicOf(done, 12, "forum.example"), "viewtopic.php?f=12&t=345");
    EXPECT_EQ(topicOf(done, 1, "forum.example"), "viewtopic.php?f=1&t=2");
    EXPECT_EQ(topicOf(done, 3, "forum.example"), std::nullopt);

    // The input stands outside a form and its type is in capitals, so a log-in page is recognised
    // without regard to either.
    const PostingPage logIn = readPostingPage(page("", "<input name=\"password\" type=\"PASSWORD\">"), "");
    EXPECT_TRUE(logIn.askedForPassword);
    EXPECT_FALSE(logIn.hasForm);
}

// Settles which charset a page is read in and when it is refused. With neither a declared charset
// nor a meta tag it is windows-1251, "CP1251" is taken as another name for it, and both kinds of
// meta tag can name UTF-8. An unsupported name is refused whether it comes from the page or from
// the caller.
TEST(PostingPage, CharsetsAndSizes) {
    struct Case {
        std::string body;
        std::string declared;
        std::string charset; // "" when the page is refused
    };
    // Kept out of page(), which would turn the two UTF-8 bytes of "ё" into a single windows-1251
    // byte and spoil the check of the control's value.
    const std::string utf8Form =
        "<form id=\"postform\"><input type=\"hidden\" name=\"n\" value=\"ё\"></form>";
    const Case cases[] = {
        {page("", kForm), "", "windows-1251"},
        {page("", kForm), "CP1251", "windows-1251"},
        {"<html><head><meta charset=\"UTF-8\"></head><body>" + utf8Form + "</body></html>", "", "utf-8"},
        {"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head><body>" +
             utf8Form + "</body></html>",
         "", "utf-8"},
        {page("<meta charset=\"koi8-r\">", kForm), "", ""},
        {page("", kForm), "iso-8859-5", ""},
        {std::string(kMostPostingPageBytes + 1, ' '), "", ""},
    };
    for (const Case& c : cases) {
        const PostingPage read = readPostingPage(c.body, c.declared);
        // A refused page may still carry a charset, so a page with a problem counts as having
        // none. The row one byte over kMostPostingPageBytes pins the limit itself.
        EXPECT_EQ(read.charset.empty() || !read.problem.empty() ? "" : read.charset, c.charset)
            << c.declared << " " << c.body.substr(0, 80);
        EXPECT_EQ(read.problem.empty(), !c.charset.empty());
        if (c.charset == "utf-8") {
            EXPECT_EQ(read.control("n"), "ё");
        }
    }
}

// Line ends become CRLF whether they came as LF, CR or CRLF, and a CRLF is not doubled. Characters
// windows-1251 lacks become decimal references, one per code point: é is U+00E9, so &#233;, and 🎬
// is U+1F3AC, so a single &#127916; and not a surrogate pair. The dash exists there as byte 0x97.
// A broken UTF-8 byte turns into "?", whereas a genuine U+FFFD is kept as &#65533;. In UTF-8 just
// the line ends change.
TEST(PostingRequest, TextGoesInThePagesCharsetWithReferencesForTheRest) {
    struct Case {
        std::string text;
        std::string charset;
        std::string bytes;
    };
    const Case cases[] = {
        {"Фильм (2024)\nстрока", "windows-1251", utf8ToCp1251("Фильм (2024)\r\nстрока")},
        {"a\r\nb\rc", "windows-1251", "a\r\nb\r\nc"},
        {"Amélie — 海洋 ½ 🎬?", "windows-1251", "Am&#233;lie \x97 &#28023;&#27915; &#189; &#127916;?"},
        {"&#65; stays as typed", "windows-1251", "&#65; stays as typed"},
        {std::string("bad \xD0 byte, \xEF\xBF\xBD kept"), "windows-1251", "bad ? byte, &#65533; kept"},
        {"Amélie\n🎬", "utf-8", "Amélie\r\n🎬"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pageText(c.text, c.charset), c.bytes) << c.text;
}

// The target is reduced to a path on the forum's host. A sid already in the action is kept, even
// behind &amp;amp;; otherwise the caller's is added with "?" or "&", as the address needs. An
// empty action means the posting page itself. Hosts are compared whole and without regard to case,
// so a longer name that begins with the forum's is refused, while scheme and port do not matter.
// Spaces and line breaks are refused, since in an HTTP request line they would end the target
// early.
TEST(PostingRequest, TheFormGoesOnlyToThePostingPageOfTheForumHost) {
    struct Case {
        std::string action;
        std::optional<std::string> target;
    };
    const Case cases[] = {
        {"./posting.php?mode=post&f=12&sid=abc", "/posting.php?mode=post&f=12&sid=abc"},
        {"posting.php?mode=post&f=12", "/posting.php?mode=post&f=12&sid=SID"},
        {"/posting.php", "/posting.php?sid=SID"},
        {"", "/posting.php?sid=SID"},
        {"http://Forum.Example/posting.php?f=1", "/posting.php?f=1&sid=SID"},
        {"https://forum.example:8443/posting.php?f=1&amp;sid=x", "/posting.php?f=1&amp;sid=x"},
        {"http://elsewhere.example/posting.php?f=1", std::nullopt},
        {"//elsewhere.example/posting.php", std::nullopt},
        {"http://forum.example.elsewhere.example/posting.php", std::nullopt},
        {"./ucp.php?mode=logout", std::nullopt},
        {"../posting.php", std::nullopt},
        {"./posting.php?f=1\r\nX-Evil: 1", std::nullopt},
        {"./posting.php?f=1 HTTP/1.0", std::nullopt},
    };
    for (const Case& c : cases) {
        std::string problem;
        EXPECT_EQ(postingTarget(c.action, "forum.example", "SID", problem), c.target) << c.action;
        // A reason must be given exactly when there is no target, so callers can rely on either
        // one.
        EXPECT_EQ(problem.empty(), c.target.has_value()) << c.action;
    }
}

// The value must be a whole positive number that fits: "1x", 0 and 99999999999 are refused, not
// cut short or wrapped. The name must match in full, so "ff=2" is not taken for "f".
TEST(PostingRequest, ForumNumbersAndTopics) {
    EXPECT_EQ(forumNumberOf("http://tarnhall.example/posting.php?mode=post&f=12"), 12);
    EXPECT_EQ(forumNumberOf("posting.php?f=7&mode=post"), 7);
    EXPECT_EQ(forumNumberOf("http://x/posting.php?mode=post&amp;f=3"), 3);
    for (const char* none : {"http://x/posting.php?mode=post", "posting.php?f=", "posting.php?f=1x",
                             "posting.php?f=0", "posting.php?f=99999999999", "posting.php?ff=2"})
        EXPECT_EQ(forumNumberOf(none), std::nullopt) << none;

    // The first three links fail on a foreign host, a topic that is not a number and a missing
    // topic, so the search has to go on to the fourth. Its result holds just f and t: the sid and
    // the fragment are gone, which keeps the session out of an address that gets passed on.
    PostingPage done;
    done.topicLinks = {"http://elsewhere.example/viewtopic.php?f=12&t=1", "./viewtopic.php?f=12&t=x",
                       "./viewtopic.php?f=12", "http://forum.example/viewtopic.php?f=12&t=9&sid=secret#p1"};
    EXPECT_EQ(topicOf(done, 12, "forum.example"), "viewtopic.php?f=12&t=9");
}

// Follows the form from page to request body. Subject and message are replaced in place while the
// other controls keep their page values and order, hidden ones such as form_token included. The
// file field comes after them and the pressed button last; "post" and "save" are absent because
// add_file was pressed.
TEST(PostingRequest, PartsKeepEveryControlAndFillTheTopic) {
    PostingPage form = readPostingPage(page("", kForm), "");
    const std::vector<MultipartPart> parts = submissionParts(form, "Заголовок", "Текст", "add_file",
                                                             Attachment{"Фильм \"1\".torrent", "d4:infoe"});
    std::vector<std::string> names;
    for (const MultipartPart& part : parts)
        names.push_back(part.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"subject", "message", "attach_sig", "notify", "poll", "topic_type",
                                        "icon", "lastclick", "form_token", "attachment_data[0][attach_id]",
                                        "x", "fileupload", "add_file"}));
    EXPECT_EQ(parts[0].value, "Заголовок");
    EXPECT_EQ(parts[1].value, "Текст");
    // The form yields eleven controls, indexes 0 to 10, so the file part has index 11.
    EXPECT_TRUE(parts[11].file);
    EXPECT_EQ(parts[11].contentType, "application/x-bittorrent");

    const std::string body = multipartBody(parts, "BOUND", "windows-1251");
    // An empty line must separate a part's headers from its value, and the value is already in the
    // page's charset.
    EXPECT_TRUE(body.starts_with("--BOUND\r\nContent-Disposition: form-data; name=\"subject\"\r\n\r\n" +
                                 utf8ToCp1251("Заголовок") + "\r\n--BOUND\r\n"));
    // Quotes in the file name become %22, since a bare quote would end the quoted filename early.
    // The name is recoded to windows-1251 while the torrent's bytes follow unchanged.
    EXPECT_NE(body.find("name=\"fileupload\"; filename=\"" + utf8ToCp1251("Фильм") +
                        " %221%22.torrent\"\r\nContent-Type: application/x-bittorrent\r\n\r\nd4:infoe\r\n"),
              std::string::npos);
    EXPECT_TRUE(body.ends_with("\r\n--BOUND--\r\n"));

    // Without an attachment, the file input goes empty, as a browser sends it.
    const std::vector<MultipartPart> post = submissionParts(form, "S", "M", "post", std::nullopt);
    EXPECT_EQ(post[11].fileName, "");
    EXPECT_EQ(post.back().name, "post");
    // The button's text comes from the page; the caller names the button and nothing more.
    EXPECT_EQ(post.back().value, "Отправить");
}

TEST(HttpReply, HeadersAndBodies) {
    // Two chunks of 3 and 2 bytes join into "abcde", and the extension ";x=y" after the second
    // size is ignored. The charset is found despite its quotes and capitals and comes back in
    // lower case.
    const std::optional<HttpReply> chunked =
        parseHttpReply("HTTP/1.1 200 OK\r\nContent-Type: text/html; Charset=\"Windows-1251\"\r\n"
                       "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2;x=y\r\nde\r\n0\r\n\r\n");
    ASSERT_TRUE(chunked);
    EXPECT_EQ(chunked->status, 200);
    EXPECT_EQ(chunked->body, "abcde");
    EXPECT_EQ(chunked->charset(), "windows-1251");

    // Content-Length 2 ends the body after "ok", although more bytes follow. Header names match in
    // any case, and without a Content-Type the charset is empty.
    const std::optional<HttpReply> moved = parseHttpReply(
        "HTTP/1.1 302 Found\r\nLocation: ./viewtopic.php?f=1&t=2\r\nContent-Length: 2\r\n\r\nokNEXT");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->header("location"), "./viewtopic.php?f=1&t=2");
    EXPECT_EQ(moved->body, "ok");
    EXPECT_EQ(moved->charset(), "");

    // A reply that is cut off must not pass for a short one: the third lacks the empty line after
    // its headers, and the last promises ff, that is 255, bytes but brings three. "zz" is no
    // hexadecimal size.
    for (const char* broken : {"", "garbage", "HTTP/1.1 200 OK\r\nNo-End: x",
                               "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
                               "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nff\r\nabc"})
        EXPECT_FALSE(parseHttpReply(broken)) << broken;
}

} // namespace
} // namespace relquill
