#pragma once

#include "hosting/custom_uploader.h"

#include <optional>
#include <string>
#include <string_view>

namespace relquill {

// What an image host answered to one upload.
struct UploadReply {
    std::string body;
    std::string finalUrl; // after redirects
    TextPairs headers;
    std::string fileName; // the picture sent
};

// The readers of a reply that need more than the standard library: XML paths and regular expressions
// (whose patterns come from someone else's file, so they run on an engine with match limits).
class ReplyReaders {
public:
    virtual ~ReplyReaders() = default;
    // The text of the element or attribute `path` names ("/rsp/image/url", "//url", "/rsp/@status").
    virtual std::optional<std::string> xml(std::string_view body, std::string_view path) const = 0;
    // The group `group` (a number, or a name; "" is the whole match) of the first match of `pattern`.
    virtual std::optional<std::string> regex(std::string_view body, std::string_view pattern,
                                             std::string_view group) const = 0;
};

// A reply text of an uploader file (URL, ThumbnailURL, ErrorMessage) over `reply`: {json:path},
// {xml:path}, {regex:pattern|group}, {response}, {responseurl}, {header:name}, {filename}, the older
// $json:path$, $xml:path$, $regex:N,G$ (the Nth pattern of RegexList), $response$, $filename$; \ escapes
// the next character. What cannot be found, and any other syntax, gives nothing. Only reads the reply:
// no syntax reaches a file, the network or the environment.
std::string expandReplyText(std::string_view text, const UploadReply& reply, const CustomUploader& uploader,
                            const ReplyReaders& readers);

// `text` as a picture's address safe to put into BBCode: trimmed, http:// or https:// only, characters
// that would end a tag or an address ( "[]<>\"`{}|\^" and white space) percent-encoded. Empty when it is
// no such address.
std::string safeImageAddress(std::string_view text);

// `text` as one line of plain text of at most `most` characters (an error message of the host's to
// show): control characters become spaces, runs of white space one space; longer texts end in "…".
std::string plainLine(std::string_view text, std::size_t most = 300);

} // namespace relquill
