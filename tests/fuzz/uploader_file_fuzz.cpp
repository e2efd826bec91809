// Custom uploader files: whatever the bytes, reading never fails but with a reason, and a file that
// is read asks only for what is safe to send: POST, PUT or PATCH to an http(s) address, no header the
// transport owns, no line break in a header, only {filename} in the request and bounded reply texts.

#include "core/case_fold.h"
#include "fuzz_support.h"
#include "hosting/custom_uploader.h"
#include "hosting/reply_syntax.h"

using namespace relquill;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = fuzz::splitParts(fuzz::asText(data, size), 2);
    const UploaderRead read = readCustomUploader(parts[0]);
    RELQUILL_FUZZ_CHECK(read.uploader.has_value() == read.error.empty());
    if (!read.uploader)
        return 0;
    const CustomUploader& uploader = *read.uploader;
    RELQUILL_FUZZ_CHECK(uploader.method == "POST" || uploader.method == "PUT" || uploader.method == "PATCH");
    const std::string_view address = uploader.requestUrl;
    // A scheme and at least one character of a host ("http://h" is an address).
    RELQUILL_FUZZ_CHECK((address.size() > 7 && equalsNoCase(address.substr(0, 7), "http://")) ||
                        (address.size() > 8 && equalsNoCase(address.substr(0, 8), "https://")));
    RELQUILL_FUZZ_CHECK(!uploader.url.empty());
    RELQUILL_FUZZ_CHECK(uploader.body == UploadBody::Binary || !uploader.fileFormName.empty());
    for (const std::string* text : {&uploader.url, &uploader.thumbnailUrl, &uploader.errorMessage})
        RELQUILL_FUZZ_CHECK(replySyntaxCount(*text) <= kMostReplySyntaxes);
    const std::string fileName(parts.size() > 1 ? parts[1] : "shot 1.png");
    for (const auto& [name, value] : uploader.headers) {
        RELQUILL_FUZZ_CHECK(!name.empty() && !equalsNoCase(name, "host") &&
                            !equalsNoCase(name, "content-length") &&
                            !equalsNoCase(name, "transfer-encoding"));
        RELQUILL_FUZZ_CHECK(value.find_first_of("\r\n") == std::string::npos);
        // What goes out is the file's text with the picture's name put in: nothing else is expanded.
        const std::string sent = expandRequestText(value, "");
        RELQUILL_FUZZ_CHECK(sent.size() <= value.size());
    }
    return 0;
}
