/*
 * Builds the forum's HTTP requests as complete text, ready to send. The four numbered requests go
 * through filled(), which takes a template and its placeholder count, puts the values in and
 * narrows the result to windows-1251; the two posting requests are joined directly instead. The
 * log-in parameters pass through queryEncode first, while ids, pages and targets enter the request
 * line as they come, so callers must pass text that already fits there. No state is kept between
 * calls.
 */
#include "forum/forum_requests.h"

#include "core/cp1251.h"
#include "core/text.h"
#include "relquill/build_config.h"

namespace relquill {

namespace {

constexpr std::string_view kCrLf = "\r\n";
// Carries its own line end, so a template must not add another: a second CR LF would end the
// headers early.
constexpr std::string_view kUserAgent = "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n";

// The lines the GET requests share after their Host line. The posting form is read as a page, so it
// is asked for uncompressed.
std::string acceptAndConnectionLines(bool deflate = true) {
    // These lines become part of a fill mask in templates 2 to 4 but are sent unfilled by
    // postingFormRequest, so a "%" followed by a digit here would behave differently in the two.
    return std::string("Accept: application/xml,application/xhtml+xml,text/html;q=0.9,text/plain;q=0.8,"
                       "image/png,*/*;q=0.5\r\n"
                       "Accept-Charset: windows-1251,utf-8;q=0.7,*;q=0.3\r\n") +
           (deflate ? "Accept-Encoding: deflate\r\n" : "") +
           "Accept-Language: ru-RU,ru;q=0.8,en-US;q=0.6,en;q=0.4\r\n"
           "Connection: keep-alive\r\n";
}

std::string hostLine() {
    return std::string("Host: ") + build::kForumHost + std::string(kCrLf);
}

// The path is written in unchanged, so a template can pass one holding "%1" and have it filled
// along with the rest.
std::string refererLine(std::string_view path) {
    return std::string("Referer: http://") + build::kForumHost + std::string(path) + std::string(kCrLf);
}

// Fixed ranges, not the locale-dependent isalnum, so a Cyrillic windows-1251 byte is escaped under
// every locale. Punctuation such as "." and "_" is escaped too.
bool keptAsIs(unsigned char byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

// Filling comes before narrowing, so values are UTF-8 here. Encoded values are ASCII, which
// narrowing leaves at the same length; the Content-Length worked out beforehand depends on that.
std::string filled(int number, std::vector<std::string> values) {
    return utf8ToCp1251(
        fillRequestTemplate(requestTemplate(number), requestPlaceholderCount(number), std::move(values)));
}

} // namespace

std::string queryEncode(const QueryParameters& parameters) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (i > 0)
            out += '&';
        // Names are not encoded, only values, so a name must already be fit for a query.
        out += parameters[i].first;
        out += '=';
        for (const char c : utf8ToCp1251(parameters[i].second)) {
            const auto byte = static_cast<unsigned char>(c);
            if (keptAsIs(byte)) {
                out += c;
            } else {
                // The high half-byte comes first: "В" is the single byte C2 in windows-1251 and
                // gives "%C2", so "Вход" becomes "%C2%F5%EE%E4".
                out += '%';
                out += kHex[byte >> 4];
                out += kHex[byte & 0x0F];
            }
        }
    }
    return out;
}

// The number after "%" is the whole run of digits, so a placeholder must not be followed directly
// by a digit of the template's own text. An unknown number gives an empty template.
std::string requestTemplate(int number) {
    switch (number) {
    case 1:
        return "POST /ucp.php?sid=%3 HTTP/1.1\r\n" + hostLine() + "Connection: keep-alive\r\n" +
               "Content-Type: application/x-www-form-urlencoded\r\n" + refererLine("/ucp.php?mode=login&%3") +
               std::string(kUserAgent) + "Content-Length: %1\r\n" + "\r\n" + "%2";
    case 2:
        return "GET /ucp.php?%1 HTTP/1.1\r\n" + hostLine() + acceptAndConnectionLines() + refererLine("/") +
               std::string(kUserAgent) + "\r\n";
    case 3:
        return "GET /index.php?sid=%1 HTTP/1.1\r\n" + hostLine() + acceptAndConnectionLines() +
               refererLine("/ucp.php?mode=login&sid=%1") + std::string(kUserAgent) + "\r\n";
    case 4:
        return "GET /%1&sid=%2 HTTP/1.1\r\n" + hostLine() + acceptAndConnectionLines() +
               refererLine("/index.php?sid=%2") + std::string(kUserAgent) + "\r\n";
    default:
        return {};
    }
}

// Must be at least the highest placeholder used in the template of the same number; a mark above
// the count would go out literally.
int requestPlaceholderCount(int number) {
    switch (number) {
    case 1:
    case 3:
        return 3;
    case 2:
        return 1;
    case 4:
        return 2;
    default:
        return 0;
    }
}

std::string fillRequestTemplate(std::string_view text, int placeholderCount,
                                std::vector<std::string> values) {
    // Exactly as many values as the template has placeholders: missing ones are empty, and a "%n"
    // beyond the count stays as it is.
    values.resize(static_cast<std::size_t>(placeholderCount < 0 ? 0 : placeholderCount));
    // Because inserted text is not searched again, escapes in a log-in body such as "%2E" are not
    // mistaken for the second placeholder.
    return fillMask(text, values);
}

std::string logInPageRequest() {
    return filled(2, {queryEncode({{"mode", "login"}})});
}

std::string logInSubmissionBody(std::string_view userName, std::string_view password,
                                std::string_view formId) {
    return queryEncode({{"mode", "login"},
                        {"username", std::string(userName)},
                        {"password", std::string(password)},
                        {"autologin", "1"},
                        {"viewonline", "0"},
                        {"sid", std::string(formId)},
                        {"login", "Вход"},
                        {"redirect", "./index.php"}});
}

std::string logInSubmissionRequest(std::string_view userName, std::string_view password,
                                   std::string_view formId) {
    // The body is plain ASCII after encoding, so its length in characters is its length in bytes.
    const std::string body = logInSubmissionBody(userName, password, formId);
    // The order follows template 1: length, body, form id. The id is sent twice, encoded inside
    // the body and as it is in the request line and Referer.
    return filled(1, {std::to_string(body.size()), body, std::string(formId)});
}

std::string forumIndexRequest(std::string_view sessionId) {
    return filled(3, {std::string(sessionId)});
}

// The template puts "/" before the page and "&sid=" after it, so `page` needs no leading slash but
// must already hold a "?": "a.php?x=1" gives "/a.php?x=1&sid=...".
std::string forumPageRequest(std::string_view page, std::string_view sessionId) {
    return filled(4, {std::string(page), std::string(sessionId)});
}

std::string postingFormRequest(int forumNumber, std::string_view sessionId) {
    const std::string target =
        "/posting.php?mode=post&f=" + std::to_string(forumNumber) + "&sid=" + std::string(sessionId);
    return "GET " + target + " HTTP/1.1\r\n" + hostLine() + acceptAndConnectionLines(false) +
           refererLine("/viewforum.php?f=" + std::to_string(forumNumber)) + std::string(kUserAgent) + "\r\n";
}

std::string postingSubmissionRequest(std::string_view target, std::string_view referer,
                                     std::string_view boundary, std::string_view body) {
    // Joined without mask or narrowing, so the body's bytes, "%" signs included, go out exactly as
    // given and body.size() is the length sent.
    return "POST " + std::string(target) + " HTTP/1.1\r\n" + hostLine() + "Connection: keep-alive\r\n" +
           "Content-Type: multipart/form-data; boundary=" + std::string(boundary) + "\r\n" +
           refererLine(referer) + std::string(kUserAgent) + "Content-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + std::string(body);
}

} // namespace relquill
