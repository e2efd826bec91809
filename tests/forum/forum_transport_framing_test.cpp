/*
 * Checks where an HTTP reply ends when judged by its framing alone. One table of replies is fed to
 * ReplyFraming in two ways, whole and as growing prefixes, and both must give the same length, or
 * none where only a close could end the reply. A second test keeps one object across calls to show
 * that giving up on an endless head is lasting.
 */
#include "forum/forum_transport_framing.h"

#include <gtest/gtest.h>

#include <string>

namespace relquill {
namespace {

// Stops after a header line with no blank line, so each case can add its own headers and must
// close the head itself.
const std::string kHead = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n";

struct Case {
    const char* what;
    std::string bytes;
    std::optional<std::size_t> length; // where the first answer ends; nothing: not before a close
};

std::optional<std::size_t> lengthFedWhole(const std::string& bytes) {
    ReplyFraming framing;
    return framing.completeLength(bytes);
}

// Fed as it grows a byte at a time, as a trickling forum sends it: the answer is complete exactly
// when its last byte is in, never earlier.
std::optional<std::size_t> lengthFedByteByByte(const std::string& bytes, std::size_t& completeAt) {
    // One object sees every prefix, so whatever it remembers between calls is tested too. Each
    // call passes all the bytes so far, not just the new one.
    ReplyFraming framing;
    for (std::size_t size = 0; size <= bytes.size(); ++size) {
        if (const auto length = framing.completeLength(std::string_view(bytes).substr(0, size))) {
            completeAt = size;
            return length;
        }
    }
    return std::nullopt;
}

TEST(ReplyFraming, FindsTheEndOfAnAnswerFromItsFraming) {
    const std::string page = "<html>forum</html>";
    const std::string byLength = kHead + "Content-Length: 18\r\n\r\n" + page;
    // Chunk sizes are hex: 6 covers "<html>" and c, which is 12, covers "forum</html>". The
    // extension and the trailer count towards the length.
    const std::string chunked = kHead + "Transfer-Encoding: chunked\r\n\r\n" +
                                "6;ext=1\r\n<html>\r\nc\r\nforum</html>\r\n" + "0\r\nX-Trailer: 1\r\n\r\n";
    // Expected lengths include the head: in "chunked wins over a length", 55 is the two added
    // headers with the blank line (19 + 36) and 5 is the last chunk "0\r\n\r\n". The "not HTTP"
    // bytes need their explicit size of 16 because they contain a NUL.
    const Case cases[] = {
        {"content length", byLength, byLength.size()},
        {"content length, the next answer behind it", byLength + "HTTP/1.1 200 OK\r\n", byLength.size()},
        {"content length, body still short", byLength.substr(0, byLength.size() - 1), std::nullopt},
        {"content length zero", kHead + "Content-Length: 0\r\n\r\n", kHead.size() + 21},
        {"header names in any case, bare LF lines", "HTTP/1.1 200 OK\ncontent-LENGTH:  2 \n\nab", 39},
        {"chunked", chunked, chunked.size()},
        {"chunked without its last chunk", chunked.substr(0, chunked.find("0\r\n")), std::nullopt},
        {"chunked wins over a length",
         kHead + "Content-Length: 1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n",
         kHead.size() + 55 + 5},
        {"chunk size not hex", kHead + "Transfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n0\r\n\r\n",
         std::nullopt},
        {"chunk size that overflows", kHead + "Transfer-Encoding: chunked\r\n\r\nfffffffffffffffffff\r\n",
         std::nullopt},
        {"no length at all: ends with the connection", kHead + "Connection: close\r\n\r\n" + page,
         std::nullopt},
        {"two lengths that disagree", kHead + "Content-Length: 2\r\nContent-Length: 3\r\n\r\nabc",
         std::nullopt},
        {"a length that is no number", kHead + "Content-Length: 1e3\r\n\r\nabc", std::nullopt},
        {"no content: 204", "HTTP/1.1 204 No Content\r\n\r\n", 27},
        {"no content: 304", "HTTP/1.1 304 Not Modified\r\nContent-Length: 99\r\n\r\n", 49},
        {"an interim 100 before the answer", "HTTP/1.1 100 Continue\r\n\r\n" + byLength,
         25 + byLength.size()},
        {"not HTTP", std::string("\x16\x03\x01\xff\x00garbage\r\n\r\n", 16), std::nullopt},
        {"a status that is not three digits", "HTTP/1.1 2000 OK\r\nContent-Length: 0\r\n\r\n", std::nullopt},
        {"nothing yet", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lengthFedWhole(c.bytes), c.length);
        std::size_t completeAt = 0;
        EXPECT_EQ(lengthFedByteByByte(c.bytes, completeAt), c.length);
        // Without a length completeAt keeps its 0 and means nothing. With bytes of a next answer
        // behind, it must still stop at the first answer's end.
        if (c.length) {
            EXPECT_EQ(completeAt, *c.length);
        }
    }
}

TEST(ReplyFraming, AHeadWithoutEndIsGivenUpOnAndEndsWithTheConnection) {
    ReplyFraming framing;
    const std::string endless = "HTTP/1.1 200 OK\r\nX-Long: " + std::string(100 * 1024, 'x');
    EXPECT_EQ(framing.completeLength(endless), std::nullopt);
    EXPECT_FALSE(framing.framed());
    // The head now ends and states a length of zero, yet the same object must still find no end.
    EXPECT_EQ(framing.completeLength(endless + "\r\nContent-Length: 0\r\n\r\n"), std::nullopt);
}

} // namespace
} // namespace relquill
