#pragma once

#include "hosting/custom_uploader.h"
#include "hosting/json_rules.h"

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace relquill {

// The bounds on a reply text of an uploader file, which is someone else's file: at most this many
// syntaxes in one text, and its expansion at most this long (an address, a message of the host's).
inline constexpr std::size_t kMostReplySyntaxes = 16;
inline constexpr std::size_t kLongestReplyAddress = 2048;
inline constexpr std::size_t kLongestReplyMessage = 4096;

// What an image host answered to one upload.
struct UploadReply {
    std::string body;
    std::string finalUrl; // after redirects
    TextPairs headers;
    std::string fileName; // the picture sent
};

// What the JSON, XML and regular-expression syntaxes of a reply's texts ask of it.
struct ReplyQuestions {
    struct Regex {
        std::string pattern;
        std::string group; // a number or a name; "" is the whole match
    };
    std::vector<std::vector<JsonStep>> jsonPaths; // the steps of "data.link", "files[0].url"
    std::vector<std::string> xmlPaths;            // "/rsp/image/url", "//url", "/rsp/@status"
    std::vector<Regex> regexes;
};

// The answers, one for each question in the order asked; nothing where nothing was found.
struct ReplyAnswers {
    std::vector<std::optional<std::string>> json;
    std::vector<std::optional<std::string>> xml;
    std::vector<std::optional<std::string>> regexes;
};

// The readers of a reply that need more than the standard library: JSON (within the limits of
// prepareJson), XML paths and regular expressions (whose patterns come from someone else's file, so
// they run on an engine with match limits).
class ReplyReaders {
public:
    virtual ~ReplyReaders() = default;
    // Answers every question over `body` reading it once: the JSON parsed once for all its paths (a
    // value as jsonText words it), one pass over the XML for all the paths, each pattern compiled and
    // matched once. When `stop` turns true it ends early, the rest unanswered.
    // An answer longer than `longest` bytes may be cut to `longest` + 1.
    virtual ReplyAnswers answer(std::string_view body, const ReplyQuestions& questions, std::size_t longest,
                                const std::atomic<bool>* stop) const = 0;
};

// How many syntaxes a reply text holds, counted as the expansion finds them.
std::size_t replySyntaxCount(std::string_view text);

// What an uploader file's reply texts (URL, ThumbnailURL, ErrorMessage) say over one reply.
struct ReplyTexts {
    std::string url;       // safe as safeImageAddress makes it; empty when it is none
    std::string thumbnail; // likewise
    std::string message;   // the host's error message as a plainLine; empty when there is none
    bool stopped = false;  // `stop` ended the reading: the texts are incomplete
};

// Reads the reply once (its JSON, XML and patterns through one call of `readers`) and
// expands the three texts of `uploader` over it. Each text gets at most kMostReplySyntaxes syntaxes
// (the rest give nothing); an address longer than kLongestReplyAddress is none, a message is cut at
// kLongestReplyMessage. `stop` is checked between the steps.
ReplyTexts readReplyTexts(const CustomUploader& uploader, const UploadReply& reply,
                          const ReplyReaders& readers, const std::atomic<bool>* stop = nullptr);

// A reply text of an uploader file (URL, ThumbnailURL, ErrorMessage) over `reply`: {json:path},
// {xml:path}, {regex:pattern|group}, {response}, {responseurl}, {header:name}, {filename}, the older
// $json:path$, $xml:path$, $regex:N,G$ (the Nth pattern of RegexList), $response$, $filename$; \ escapes
// the next character. What cannot be found, and any other syntax, gives nothing. Only reads the reply:
// no syntax reaches a file, the network or the environment. Bounded as readReplyTexts says, the text
// cut at `longest` bytes (at a character's start).
std::string expandReplyText(std::string_view text, const UploadReply& reply, const CustomUploader& uploader,
                            const ReplyReaders& readers, std::size_t longest = kLongestReplyMessage);

// `text` as a picture's address safe to put into BBCode: trimmed, http:// or https:// only, characters
// that would end a tag or an address ( "[]<>\"`{}|\^" and white space) percent-encoded. Empty when it is
// no such address.
std::string safeImageAddress(std::string_view text);

// `text` as one line of plain text of at most `most` characters (an error message of the host's to
// show): control characters become spaces, runs of white space one space; longer texts end in "…".
std::string plainLine(std::string_view text, std::size_t most = 300);

} // namespace relquill
