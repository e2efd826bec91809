// Media= templates from a section pack, expanded over the properties of a film with two audio tracks:
// blocks do not nest, so the text stays within a small multiple of the template.

#include "fuzz_support.h"
#include "media/media_template.h"

using namespace relquill;

namespace {

MediaProperties film() {
    MediaProperties media;
    media.general = {{"Format", "Matroska"},
                     {"FileSize", "1470000000"},
                     {"Duration", "6137000.000"},
                     {"OverallBitRate/String", "1 916 kb/s"}};
    media.video = {{{"Format", "AVC"}, {"Width", "720"}, {"Height", "304"}, {"FrameRate", "23.976"}}};
    media.audio = {{{"Format", "AC-3"}, {"Channel(s)", "6"}, {"Language/String", "Russian"}},
                   {{"Format", "DTS"}, {"Channel(s)", "6"}, {"Language/String", "English"}}};
    media.text = {{{"Format", "UTF-8"}, {"Language/String", "Russian"}}, {{"Format", "PGS"}}};
    media.report = "General\r\nFormat : Matroska\r\n";
    return media;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const MediaProperties media = film();
    const std::string_view mediaTemplate = fuzz::asText(data, size);
    const std::string text = expandMediaTemplate(mediaTemplate, media);
    if (isMediaReportTemplate(mediaTemplate))
        RELQUILL_FUZZ_CHECK(text == media.report);
    // Every template byte gives at most a few bytes per track: no value here is longer than 24 bytes
    // and its placeholder is at least 3.
    RELQUILL_FUZZ_CHECK(text.size() <= 3 * 8 * (mediaTemplate.size() + 1) + media.report.size());
    return 0;
}
