/*
 * Reads field definitions from an INI file, one section to a field, and value lists from CP1251
 * text files. readFieldDefinitions() walks the sections and has readFieldDefinition() fill each
 * one. A combobox's list is only named there; its values come from a separate call to
 * readListFile().
 */
#include "generator/field_definition.h"

#include "core/cp1251.h"
#include "core/file_io.h"
#include "core/ini_file.h"
#include "core/open_checks.h"
#include "core/text.h"

#include <algorithm>

namespace relquill {

// The match is exact, case included. Another type gives nothing, and the definition is still
// returned with an empty `kind`, so its users must check that.
std::optional<FieldKind> fieldKindFromType(std::string_view type) {
    if (type == "word")
        return FieldKind::Word;
    if (type == "combobox")
        return FieldKind::Combobox;
    if (type == "text")
        return FieldKind::Text;
    return std::nullopt;
}

FieldDefinition readFieldDefinition(const std::filesystem::path& programFolder, const std::string& fieldFile,
                                    const std::string& releaseDir, const std::string& identifier) {
    const std::filesystem::path file = programFolder / pathFromUtf8(fieldFile);
    FieldDefinition field;
    field.identifier = identifier;
    field.name = ini::readString(file, identifier, "Name");
    field.kind = fieldKindFromType(ini::readString(file, identifier, "Type"));
    if (field.kind == FieldKind::Combobox) {
        // Field files are shared: a list outside the section's folder reads as no list.
        std::string listName = ini::readString(file, identifier, "File");
        if (!staysInFolder(listName))
            listName.clear();
        // A refused name leaves "release/DIR/", the folder itself, not an empty string.
        field.listFile = "release/" + releaseDir + "/" + listName;
    }
    // Only 1 switches this on; 2 counts as off.
    field.multiple = ini::readInt(file, identifier, "Multiple", 0) == 1;
    // The file spells a line break as the literal text "/r/n", with forward slashes.
    field.hint = replaceAll(ini::readString(file, identifier, "Hint"), "/r/n", "\r\n");
    field.media = ini::readString(file, identifier, "Media");
    field.torrent = ini::readString(file, identifier, "Torrent");
    // Clamped before the narrowing cast, so a huge number cannot wrap: 70 gives 50 and -3 gives 0.
    field.shots = static_cast<int>(std::clamp(ini::readInt(file, identifier, "Shots", 0), 0LL, 50LL));
    field.shotTemplate = ini::readString(file, identifier, "ShotTemplate");
    return field;
}

std::vector<FieldDefinition> readFieldDefinitions(const std::filesystem::path& programFolder,
                                                  const std::string& fieldFile,
                                                  const std::string& releaseDir) {
    std::vector<FieldDefinition> fields;
    for (const std::string& identifier : ini::sectionNames(programFolder / pathFromUtf8(fieldFile)))
        fields.push_back(readFieldDefinition(programFolder, fieldFile, releaseDir, identifier));
    return fields;
}

std::vector<std::string> parseListFile(std::string_view bytes) {
    // 0x1A is the old DOS end-of-file mark; it and whatever follows are dropped.
    if (const auto end = bytes.find('\x1a'); end != std::string_view::npos)
        bytes = bytes.substr(0, end);
    std::vector<std::string> values;
    for (std::string_view line : splitLinesAtCr(bytes))
        values.push_back(cp1251ToUtf8(line));
    return values;
}

std::vector<std::string> readListFile(const std::filesystem::path& file) {
    const auto bytes = readFileBytes(file);
    // An unreadable file gives an empty list and no error.
    return bytes ? parseListFile(*bytes) : std::vector<std::string>{};
}

} // namespace relquill
