// Custom uploader files: whatever the file's members hold, the check never fails but with a reason,
// and an uploader it admits asks only for what is safe to send: POST, PUT or PATCH to an http(s)
// address, no header the transport owns, no line break in a header, only {filename} in the request
// and bounded reply texts. (Reading the JSON itself is Qt's QJsonDocument, behind prepareJson's
// limits, which the reply_syntax target runs.)
//
// The input's parts are the picture's name, then one member each: "Key=value" for a text,
// "Headers.Name=value" (and Parameters., Arguments.) for a member of an object, with "{}" as the value
// of one that is no text, and "RegexList=pattern" for an item of that list.

#include "core/case_fold.h"
#include "fuzz_support.h"
#include "hosting/custom_uploader.h"
#include "hosting/reply_syntax.h"

using namespace relquill;

namespace {

UploaderFileMembers membersOf(const std::vector<std::string_view>& parts) {
    UploaderFileMembers members;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::size_t equals = parts[i].find('=');
        const std::string key(parts[i].substr(0, equals));
        const std::string value(equals == std::string_view::npos ? "" : parts[i].substr(equals + 1));
        const std::size_t dot = key.find('.');
        if (dot != std::string::npos) {
            members.objects[key.substr(0, dot)].emplace_back(
                key.substr(dot + 1), value == "{}" ? std::nullopt : std::optional(value));
        } else if (key == "RegexList") {
            members.lists[key].push_back(value);
        } else {
            members.texts[key] = value;
        }
    }
    return members;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = fuzz::splitParts(fuzz::asText(data, size), 40);
    const UploaderRead read = checkCustomUploader(membersOf(parts));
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
    const std::string fileName(parts.size() > 1 ? parts[0] : "shot 1.png");
    for (const auto& [name, value] : uploader.headers) {
        RELQUILL_FUZZ_CHECK(!name.empty() && !equalsNoCase(name, "host") &&
                            !equalsNoCase(name, "content-length") &&
                            !equalsNoCase(name, "transfer-encoding"));
        RELQUILL_FUZZ_CHECK(value.find_first_of("\r\n") == std::string::npos);
        // What goes out is the file's text with the picture's name put in: nothing else is expanded.
        const std::string sent = expandRequestText(value, "");
        RELQUILL_FUZZ_CHECK(sent.size() <= value.size());
        RELQUILL_FUZZ_CHECK(expandRequestText(value, fileName).size() >= sent.size());
    }
    return 0;
}
