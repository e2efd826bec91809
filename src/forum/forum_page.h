#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace relquill {

// Reading the forum's replies. Replies arrive as bytes; the log-in replies are windows-1251 bytes
// taken as they are, the forum page is UTF-8. Everything returned is UTF-8 text.

struct Capture {
    std::vector<std::string> blocks; // in the order found
    bool failed = false;             // no start marker, or a start marker without its end
};

// The hidden "sid" fields of the log-in form.
Capture captureFormIds(std::string_view replyBytes);
// The session ids of the redirect the forum answers a good log-in with ("url=http://HOST/..."). A
// forum reached over HTTPS writes "url=https://HOST/..."; one behind a proxy may still write http.
Capture captureSessionIds(std::string_view replyBytes, bool https = false);

// The forum's form ids and session ids are 1 to 64 Latin letters and digits. Anything else in their
// place (line breaks, spaces, quotes, a megabyte of text) is not an id and never reaches a request.
bool isForumId(std::string_view text);
// The first block of a capture that is a forum id, if any. A reply steers at most one request, however
// many blocks it holds.
std::optional<std::string> firstForumId(const Capture& capture);

// The longest figure, count or name a page may give, in characters. The forum writes a few; a block
// longer than this is no figure (a hostile page could send megabytes that every window showing it would
// lay out again at each repaint) and counts as not found.
inline constexpr std::size_t kLongestPageFigure = 256;

// What one forum page says. A figure that the page does not hold stays unset; each marker found
// replaces what an earlier one of the same kind gave, and every name found is listed in order.
struct ForumPage {
    std::optional<std::string> uploaded;
    std::optional<std::string> downloaded;
    std::optional<std::string> ratio;
    std::optional<std::string> messages; // "new/unread", e.g. "2/5"
    std::vector<std::string> names;
    bool logInForm = false; // the page asks for a password: the forum sees nobody logged in
};

// The page is read as UTF-8 narrowed to windows-1251: bytes that are not UTF-8 and characters the
// code page lacks become "?", and the page ends at its first zero byte.
ForumPage readForumPage(std::string_view replyBytes);

} // namespace relquill
