#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace relquill {

// The three kinds of field; the numbers are the kind numbers the form has always used.
enum class FieldKind { Word = 0, Combobox = 1, Text = 2 };

// "word", "combobox" or "text", letter case included; anything else is no kind at all.
std::optional<FieldKind> fieldKindFromType(std::string_view type);

// One section of a section's null.ini.
struct FieldDefinition {
    std::string identifier;        // the section header
    std::string name;              // Name: caption and field-list line
    std::optional<FieldKind> kind; // from Type
    std::string hint;              // Hint with every "/r/n" turned into CR LF
    bool multiple = false;         // Multiple is exactly 1: the "+" button is shown
    std::string listFile;          // "release/" + release_dir + "/" + File; combobox fields only
    std::string media{};           // Media: what a dropped media file fills in (media_template.h)
    std::string torrent{};         // Torrent: what the release's torrent fills in (torrent_template.h)
    int shots = 0;                 // Shots: how many screenshots the field receives (1..50); 0 none
    std::string shotTemplate{};    // ShotTemplate: the BBCode of one screenshot (shot_fill.h)

    bool operator==(const FieldDefinition&) const = default;
};

// Reads field `identifier` of `fieldFile` (both as the form names them, relative to `programFolder`).
FieldDefinition readFieldDefinition(const std::filesystem::path& programFolder, const std::string& fieldFile,
                                    const std::string& releaseDir, const std::string& identifier);

// Every field of `fieldFile`, in the order of its section headers; empty for a missing file.
std::vector<FieldDefinition> readFieldDefinitions(const std::filesystem::path& programFolder,
                                                  const std::string& fieldFile,
                                                  const std::string& releaseDir);

// A value list: one value per line, in file order. A line ends at CR (an LF right after it belongs to
// the line end; a lone LF stays in the line), Ctrl-Z ends the file, empty lines are values too, nothing
// is trimmed. windows-1251 bytes in, UTF-8 out.
std::vector<std::string> parseListFile(std::string_view bytes);
// The list file's values; empty when it cannot be read.
std::vector<std::string> readListFile(const std::filesystem::path& file);

} // namespace relquill
