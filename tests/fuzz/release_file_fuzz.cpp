// Release files: the first part of the input is the .rql file, the second a field-definition file
// whose section names are the field identifiers. Whatever a release file holds reads back the same
// after it is saved again, directly and through the form's value rules, and so does the rest of the
// release in [relquill].

#include "core/ini_document.h"
#include "core/ini_file.h"
#include "fuzz_support.h"
#include "generator/release_file.h"
#include "generator/release_form_model.h"

using namespace relquill;

namespace {

const std::filesystem::path kProgramFolder = RELQUILL_FIXTURES "/post/app";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = fuzz::splitParts(fuzz::asText(data, size), 2);
    const std::filesystem::path file = fuzz::scratch() / "fuzzed.rql";
    const std::filesystem::path saved = fuzz::scratch() / "saved.rql";
    fuzz::writeFile(file, parts[0]);
    ini::forget(file);

    const std::string section = readReleaseSection(file);
    std::vector<std::pair<std::string, std::string>> values;
    if (parts.size() > 1) {
        for (const std::string& identifier : IniDocument::parse(parts[1]).sectionNames()) {
            if (values.size() == 32)
                break;
            values.emplace_back(identifier, readReleaseValue(file, identifier));
        }
    }
    const ReleaseExtras extras = readReleaseExtras(file);
    RELQUILL_FUZZ_CHECK(writeRelease(saved, section, values, extras));
    RELQUILL_FUZZ_CHECK(readReleaseSection(saved) == section);
    for (const auto& [identifier, value] : values)
        RELQUILL_FUZZ_CHECK(readReleaseValue(saved, identifier) == value);
    RELQUILL_FUZZ_CHECK(readReleaseExtras(saved) == extras);

    // Through the form: opening, saving and opening again changes no value.
    const LoadedRelease opened = loadReleaseFileAsForm(kProgramFolder, file);
    std::vector<std::pair<std::string, std::string>> formValues;
    for (std::size_t i = 0; i < opened.identifiers.size(); ++i)
        formValues.emplace_back(opened.identifiers[i], opened.values[i]);
    RELQUILL_FUZZ_CHECK(writeRelease(saved, section, formValues));
    const LoadedRelease reopened = loadReleaseFileAsForm(kProgramFolder, saved);
    RELQUILL_FUZZ_CHECK(reopened.identifiers == opened.identifiers);
    RELQUILL_FUZZ_CHECK(reopened.values == opened.values);

    // A relayed path opens as a release file by its name alone.
    const bool named = isReleaseFileName(parts[0]);
    RELQUILL_FUZZ_CHECK(!named || parts[0].size() >= 4);
    return 0;
}
