#pragma once

#include "forum/posting_page.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace relquill {

// Building the submissions of the forum's posting form, as a browser does: the form's own controls,
// the topic's subject and message, an attached file and the button pressed, as multipart/form-data in
// the page's charset. Inputs are UTF-8; outputs are bytes as they go on the wire.

// The forum number of a section's new-topic address ("posting.php?mode=post&f=12" gives 12); nothing
// when the address holds no f= of digits. Only the number is taken: the host written there never is.
std::optional<int> forumNumberOf(std::string_view sectionAddress);

// A text in the page's charset. windows-1251: a character the code page cannot hold becomes "&#N;",
// as browsers send it. Every line break becomes CR LF.
std::string pageText(std::string_view utf8, std::string_view charset);

struct MultipartPart {
    std::string name;  // UTF-8
    std::string value; // UTF-8 text, or a file's bytes
    bool file = false;
    std::string fileName; // UTF-8
    std::string contentType;
};

// The body, with names, file names and text values in the page's charset; a file's bytes as they are.
std::string multipartBody(const std::vector<MultipartPart>& parts, std::string_view boundary,
                          std::string_view charset);

// The board takes attachments up to a size; a larger .torrent is refused before the forum is asked.
inline constexpr std::size_t kMostAttachmentBytes = std::size_t(2) * 1024 * 1024;

struct Attachment {
    std::string fileName; // UTF-8
    std::string bytes;
};

// The parts of one submission of `page`'s form: every control it served (subject and message in
// their place with the given texts, or added), each file input (empty, or `attachment` in the first
// one), and `button` with its value.
std::vector<MultipartPart> submissionParts(const PostingPage& page, std::string_view subject,
                                           std::string_view message, std::string_view button,
                                           const std::optional<Attachment>& attachment);

// Where the form goes: its action resolved against "/posting.php" to a path and query on the forum
// host, with "sid=" of the session added when the action lacks it. Nothing, with `problem` set, for an
// action on another host, another page than posting.php, or one holding characters a request line
// cannot carry.
std::optional<std::string> postingTarget(std::string_view action, std::string_view forumHost,
                                         std::string_view sessionId, std::string& problem);

// The topic a finished post leads to, as "viewtopic.php?f=N&t=T" (no session id): the first of the
// page's topic links that is on the forum host and names forum `forumNumber` and a topic.
std::optional<std::string> topicOf(const PostingPage& page, int forumNumber, std::string_view forumHost);

} // namespace relquill
