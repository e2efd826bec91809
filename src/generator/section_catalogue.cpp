#include "generator/section_catalogue.h"

#include "core/file_io.h"
#include "core/ini_file.h"
#include "core/open_checks.h"
#include "core/text.h"

#include <system_error>

namespace relquill {

namespace {

// Reads the record, calling `step` after each group of keys so the loader can place its side effects
// between the reads exactly as the form expects them.
template <typename Step>
SectionRecord readRecord(const std::filesystem::path& catalogue, const std::string& section, Step&& step) {
    SectionRecord record;
    record.name = section;
    record.releaseDir = ini::readString(catalogue, section, "Dir");
    // Catalogues are shared: a folder outside release/ reads as no folder at all.
    if (!staysInFolder(record.releaseDir))
        record.releaseDir.clear();
    record.releaseFile = fillMask("release/%1/null.ini", {record.releaseDir});
    step(1, record);
    record.authorLine = fillMask("модуль by %1", {ini::readString(catalogue, section, "Author")});
    step(2, record);
    record.newTopicAddress = ini::readString(catalogue, section, "URL");
    record.titleMask = ini::readString(catalogue, section, "Mask");
    record.caption = ini::readString(catalogue, section, "Caption");
    step(3, record);
    record.rules = ini::readString(catalogue, section, "Rules");
    return record;
}

} // namespace

std::string SectionRecord::templateFolder() const {
    return "release/" + releaseDir + "/tpl/";
}

std::vector<std::string> catalogueSections(const std::filesystem::path& programFolder) {
    return ini::sectionNames(programFolder / kCatalogueFile);
}

std::filesystem::path programFolderOf(const NamedValues& values) {
    const std::string folder = values.text("curdir");
    if (!folder.empty())
        return pathFromUtf8(folder);
    std::error_code ignored;
    return std::filesystem::current_path(ignored);
}

SectionRecord loadSection(NamedValues& values, const std::string& section,
                          const SectionLoadEffects& effects) {
    const std::filesystem::path folder = programFolderOf(values);
    if (!values.text("curdir").empty()) {
        std::error_code ignored; // a vanished program folder leaves the current folder as it is
        std::filesystem::current_path(folder, ignored);
    }
    // The catalogue is read by its full path, so the reads do not depend on the current folder.
    return readRecord(folder / kCatalogueFile, section, [&](int step, const SectionRecord& record) {
        switch (step) {
        case 1:
            values.set("release_file", record.releaseFile);
            values.set("release_dir", record.releaseDir);
            break;
        case 2:
            if (effects.showAuthorLine)
                effects.showAuthorLine(record.authorLine);
            break;
        case 3:
            if (effects.setTitle)
                effects.setTitle(record.caption);
            break;
        }
    });
}

SectionRecord readSectionRecord(const std::filesystem::path& programFolder, const std::string& section) {
    return readRecord(programFolder / kCatalogueFile, section, [](int, const SectionRecord&) {});
}

} // namespace relquill
