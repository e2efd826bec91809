// The forum's replies (log-in form ids, session ids, the forum page) and the HTTP query encoding and
// request builders fed with what the replies give.

#include "core/cp1251.h"
#include "core/hex.h"
#include "forum/forum_page.h"
#include "forum/forum_requests.h"
#include "fuzz_support.h"

#include <algorithm>

using namespace relquill;

namespace {

bool isQueryByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '%';
}

// The query encoding's value bytes, decoded again.
std::string percentDecode(std::string_view encoded) {
    std::string out;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '%') {
            out += hexDecode(encoded.substr(i + 1, 2));
            i += 2;
        } else {
            out += encoded[i];
        }
    }
    return out;
}

void checkCapture(const Capture& capture, std::string_view end) {
    for (const std::string& block : capture.blocks)
        RELQUILL_FUZZ_CHECK(block.find(end) == std::string::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view reply = fuzz::asText(data, size);

    const Capture formIds = captureFormIds(reply);
    checkCapture(formIds, "\"");
    const Capture sessionIds = captureSessionIds(reply);
    checkCapture(sessionIds, "\"");

    const ForumPage page = readForumPage(reply);
    // Nothing the page gives is longer than a figure may be (in bytes: at most four per character).
    for (const auto* figure : {&page.uploaded, &page.downloaded, &page.ratio, &page.messages})
        RELQUILL_FUZZ_CHECK(!*figure || (*figure)->size() <= 4 * kLongestPageFigure);
    for (const auto* figure : {&page.uploaded, &page.downloaded, &page.ratio})
        RELQUILL_FUZZ_CHECK(!*figure || (*figure)->find("</a>") == std::string::npos);
    for (const std::string& name : page.names)
        RELQUILL_FUZZ_CHECK(name.find(" ]") == std::string::npos && name.size() <= 4 * kLongestPageFigure);

    // Every value survives the query encoding, byte for byte of its windows-1251 form.
    const std::string value = cp1251ToUtf8(reply.substr(0, 4096));
    const std::string encoded = queryEncode({{"v", value}});
    RELQUILL_FUZZ_CHECK(encoded.starts_with("v="));
    RELQUILL_FUZZ_CHECK(std::all_of(encoded.begin() + 2, encoded.end(), isQueryByte));
    RELQUILL_FUZZ_CHECK(percentDecode(std::string_view(encoded).substr(2)) == utf8ToCp1251(value));

    // The requests that the captured ids would make: only ids of the forum's shape get that far.
    const std::string formId = firstForumId(formIds).value_or("");
    const std::string sessionId = firstForumId(sessionIds).value_or("");
    for (const std::string& id : {formId, sessionId})
        RELQUILL_FUZZ_CHECK(id.empty() ||
                            (isForumId(id) && id.find_first_of("\r\n \"") == std::string::npos));
    const std::string request = logInSubmissionRequest("member", value, formId);
    const std::size_t headEnd = request.find("\r\n\r\n");
    RELQUILL_FUZZ_CHECK(headEnd != std::string::npos);
    const std::string body = logInSubmissionBody("member", value, formId);
    RELQUILL_FUZZ_CHECK(request.ends_with("\r\n\r\n" + body));
    RELQUILL_FUZZ_CHECK(request.find("Content-Length: " + std::to_string(body.size()) + "\r\n") !=
                        std::string::npos);
    RELQUILL_FUZZ_CHECK(forumIndexRequest(sessionId).ends_with("\r\n\r\n"));
    RELQUILL_FUZZ_CHECK(forumIndexRequest(sessionId).find("\r\n\r\n") ==
                        forumIndexRequest(sessionId).size() - 4);
    RELQUILL_FUZZ_CHECK(forumPageRequest("viewforum.php?f=1", sessionId).ends_with("\r\n\r\n"));
    return 0;
}
