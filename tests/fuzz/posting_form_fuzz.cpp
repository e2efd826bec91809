// The forum's posting page (libxml2's HTML parser under our reading of it) and the submission built
// from what it gives: the page is the forum's, so nothing in it may steer a request off the posting
// page or break the request's framing.

#include "forum/posting_page.h"
#include "forum/posting_request.h"
#include "fuzz_support.h"

using namespace relquill;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> parts = fuzz::splitParts(fuzz::asText(data, size), 2);
    const std::string_view charset = parts.size() > 1 ? parts[0] : std::string_view();
    const PostingPage page = readPostingPage(parts.back(), charset);

    RELQUILL_FUZZ_CHECK(page.errors.size() <= 2 * 4096);
    RELQUILL_FUZZ_CHECK(page.topicLinks.size() <= 64);
    RELQUILL_FUZZ_CHECK(!page.problem.empty() || page.charset == "windows-1251" || page.charset == "utf-8");
    RELQUILL_FUZZ_CHECK(page.problem.empty() || !page.hasForm);

    if (const std::optional<std::string> topic = topicOf(page, 12, "forum.example"))
        RELQUILL_FUZZ_CHECK(topic->starts_with("viewtopic.php?f=12&t=") &&
                            topic->find_first_not_of("0123456789", 21) == std::string::npos);

    std::string problem;
    if (const std::optional<std::string> target =
            postingTarget(page.action, "forum.example", "SID", problem)) {
        RELQUILL_FUZZ_CHECK(target->starts_with("/posting.php"));
        RELQUILL_FUZZ_CHECK(target->find_first_of(" \r\n\t") == std::string::npos);
    } else {
        RELQUILL_FUZZ_CHECK(!problem.empty());
    }

    const std::vector<MultipartPart> submission =
        submissionParts(page, "subject", "message", "post", Attachment{"a.torrent", "d4:infoe"});
    const std::string body =
        multipartBody(submission, "BOUNDARY", page.charset.empty() ? "utf-8" : page.charset);
    RELQUILL_FUZZ_CHECK(body.ends_with("--BOUNDARY--\r\n"));
    // A name the page gave cannot end its part's header or open a header of its own.
    std::size_t at = 0;
    while ((at = body.find("Content-Disposition: form-data; name=\"", at)) != std::string::npos) {
        at += 38;
        const std::size_t end = body.find("\r\n", at);
        RELQUILL_FUZZ_CHECK(end != std::string::npos);
        const std::string_view line = std::string_view(body).substr(at, end - at);
        RELQUILL_FUZZ_CHECK(line.find('\n') == std::string_view::npos &&
                            line.find('\r') == std::string_view::npos);
    }
    return 0;
}
