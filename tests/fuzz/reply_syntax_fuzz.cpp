// The texts over an image host's reply: the input's parts are the URL, ThumbnailURL and ErrorMessage
// texts, the reply's body, the picture's name, then the patterns of RegexList. However the texts
// repeat the reply, each expansion stays within its bound, the reply is read once, and what comes out
// is a safe address (or none) and a short plain line. The reply's body also goes through the limits
// checked before a JSON parser sees it: a prepared text prepares to itself.

#include "core/case_fold.h"
#include "fuzz_support.h"
#include "hosting/json_rules.h"
#include "hosting/reply_syntax.h"

using namespace relquill;

namespace {

// Answers each question with a long part of the body, to fill the texts as far as they go.
class EchoReaders : public ReplyReaders {
public:
    ReplyAnswers answer(std::string_view body, const ReplyQuestions& questions, std::size_t longest,
                        const std::atomic<bool>*) const override {
        ++calls;
        ReplyAnswers answers;
        for (const std::vector<JsonStep>& steps : questions.jsonPaths)
            answers.json.emplace_back(
                std::string(body.substr(steps.size() % (body.size() + 1), longest + 1)));
        for (const std::string& path : questions.xmlPaths)
            answers.xml.emplace_back(path.empty() ? std::nullopt
                                                  : std::optional(std::string(body.substr(0, longest + 1))));
        for (const ReplyQuestions::Regex& regex : questions.regexes)
            answers.regexes.emplace_back(
                std::string(body.substr(regex.group.size() % (body.size() + 1), longest + 1)));
        return answers;
    }
    mutable int calls = 0;
};

bool isSafeAddress(const std::string& address) {
    const std::string_view text = address;
    return address.empty() ||
           ((equalsNoCase(text.substr(0, 7), "http://") || equalsNoCase(text.substr(0, 8), "https://")) &&
            address.find_first_of(" \"<>[]\\^`{|}\r\n\t") == std::string::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = fuzz::splitParts(fuzz::asText(data, size), 8);
    CustomUploader uploader;
    uploader.url = parts[0];
    if (parts.size() > 1)
        uploader.thumbnailUrl = parts[1];
    if (parts.size() > 2)
        uploader.errorMessage = parts[2];
    UploadReply reply;
    if (parts.size() > 3)
        reply.body = parts[3];
    if (parts.size() > 4)
        reply.fileName = parts[4];
    reply.finalUrl = "https://host.invalid/done";
    reply.headers = {{"Location", reply.body}};
    for (std::size_t i = 5; i < parts.size(); ++i)
        uploader.regexList.emplace_back(parts[i]);

    const EchoReaders readers;
    const ReplyTexts texts = readReplyTexts(uploader, reply, readers);
    RELQUILL_FUZZ_CHECK(readers.calls <= 1);
    RELQUILL_FUZZ_CHECK(!texts.stopped);
    RELQUILL_FUZZ_CHECK(texts.url.size() <= 3 * kLongestReplyAddress && isSafeAddress(texts.url));
    RELQUILL_FUZZ_CHECK(texts.thumbnail.size() <= 3 * kLongestReplyAddress && isSafeAddress(texts.thumbnail));
    RELQUILL_FUZZ_CHECK(texts.message.size() <= kLongestReplyMessage + 3 &&
                        texts.message.find_first_of("\r\n\t") == std::string::npos);

    for (const std::size_t longest : {std::size_t{0}, std::size_t{7}, kLongestReplyAddress}) {
        const std::string out = expandReplyText(uploader.url, reply, uploader, readers, longest);
        RELQUILL_FUZZ_CHECK(out.size() <= longest);
    }
    RELQUILL_FUZZ_CHECK(replySyntaxCount(uploader.url) <= uploader.url.size() / 2);

    const PreparedJson prepared = prepareJson(reply.body);
    RELQUILL_FUZZ_CHECK(prepared.problem.empty() || prepared.text.empty());
    if (prepared.problem.empty() && !prepared.text.starts_with("\xEF\xBB\xBF")) {
        const PreparedJson again = prepareJson(prepared.text);
        RELQUILL_FUZZ_CHECK(again.problem.empty() && again.text == prepared.text);
    }
    return 0;
}
