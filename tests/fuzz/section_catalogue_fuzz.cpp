// The section catalogue (release/conf.ini): its section list and every section's record.

#include "core/ini_file.h"
#include "fuzz_support.h"
#include "generator/section_catalogue.h"

using namespace relquill;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path folder = fuzz::scratch();
    const std::filesystem::path catalogue = folder / kCatalogueFile;
    fuzz::writeFile(catalogue, fuzz::asText(data, size));
    // Every input overwrites the same catalogue path, so whatever is held for the previous
    // contents has to be dropped before the reads below.
    ini::forget(catalogue);

    const std::vector<std::string> sections = catalogueSections(folder);
    RELQUILL_FUZZ_CHECK(sections == ini::sectionNames(catalogue));
    // Reading at most 64 records bounds the work for one input; sections past that are still
    // compared by name above.
    for (std::size_t i = 0; i < sections.size() && i < 64; ++i) {
        const SectionRecord record = readSectionRecord(folder, sections[i]);
        RELQUILL_FUZZ_CHECK(record.name == sections[i]);
        // Both paths are plain joins, so an empty releaseDir must give "release//null.ini" rather
        // than a failure.
        RELQUILL_FUZZ_CHECK(record.releaseFile == "release/" + record.releaseDir + "/null.ini");
        RELQUILL_FUZZ_CHECK(record.templateFolder() == "release/" + record.releaseDir + "/tpl/");
        RELQUILL_FUZZ_CHECK(record.authorLine.starts_with("модуль by "));
    }
    return 0;
}
