#pragma once

#include "core/named_values.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace relquill {

// The catalogue file, relative to the program folder.
inline constexpr const char* kCatalogueFile = "release/conf.ini";

// Everything a Release form keeps about the catalogue entry it was opened for. Paths are relative to
// the program folder, as they are published and stored.
struct SectionRecord {
    std::string name;            // the header text the form was opened for
    std::string releaseDir;      // Dir
    std::string releaseFile;     // "release/" + Dir + "/null.ini"
    std::string caption;         // Caption: the form's title
    std::string authorLine;      // "модуль by " + Author
    std::string rules;           // Rules
    std::string newTopicAddress; // URL
    std::string titleMask;       // Mask

    // "release/" + Dir + "/tpl/"
    std::string templateFolder() const;
    bool operator==(const SectionRecord&) const = default;
};

// Section names of release/conf.ini inside `programFolder`, in file order; empty when there is no
// catalogue.
std::vector<std::string> catalogueSections(const std::filesystem::path& programFolder);

// What the section loader does to its Release form, in the order it does it. Either may be empty.
struct SectionLoadEffects {
    std::function<void(const std::string&)> showAuthorLine;
    std::function<void(const std::string&)> setTitle;
};

// The program folder: the named value `curdir`, or the current folder while nobody has set it.
std::filesystem::path programFolderOf(const NamedValues& values);

// Loads catalogue entry `section`, strictly in this order: the program folder (`curdir`) becomes the
// current folder; `release_file` and then `release_dir` are published; the author line is shown; URL
// and Mask are stored; the title is set from Caption; Rules is stored. Every key is read even when
// missing (missing reads as ""); the loader never fails.
SectionRecord loadSection(NamedValues& values, const std::string& section,
                          const SectionLoadEffects& effects = {});

// The record alone, with no side effects (for tools that run without a window).
SectionRecord readSectionRecord(const std::filesystem::path& programFolder, const std::string& section);

} // namespace relquill
