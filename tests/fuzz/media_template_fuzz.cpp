// Media= templates from a section pack, expanded over the properties of a film with two audio tracks:
// blocks do not nest, so the text stays within a small multiple of the template.

#include "fuzz_support.h"
#include "media/media_template.h"
#include "support/test_media.h"

using namespace relquill;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const MediaProperties media = test::film();
    const std::string_view mediaTemplate = fuzz::asText(data, size);
    const std::string text = expandMediaTemplate(mediaTemplate, media);
    if (isMediaReportTemplate(mediaTemplate))
        RELQUILL_FUZZ_CHECK(text == media.report);
    // Every template byte gives at most a few bytes per track: no value of the film is longer than 24
    // bytes and its placeholder is at least 3.
    RELQUILL_FUZZ_CHECK(text.size() <= 3 * 8 * (mediaTemplate.size() + 1) + media.report.size());
    return 0;
}
