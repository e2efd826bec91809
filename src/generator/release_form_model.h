#pragma once

#include "core/named_values.h"
#include "generator/field_definition.h"
#include "generator/field_model.h"
#include "generator/section_catalogue.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace relquill {

// Names of the files (not folders) directly inside `folder`, in alphabetical (byte) order; empty when
// the folder is missing or is a file.
std::vector<std::string> templateNamesIn(const std::filesystem::path& folder);

// What a Release form knows apart from its widgets: its own section record, its fields, its templates
// and the field navigation. Several forms each keep their own, so a later form never changes the
// folders of an earlier one.
class ReleaseFormModel {
public:
    // The opening sequence's logic: loads the section (with the loader's side effects), the field
    // definitions of the section's own null.ini and the template names; navigation starts at 0.
    void open(NamedValues& values, const std::string& section, const SectionLoadEffects& effects = {});

    const SectionRecord& section() const { return m_section; }
    const std::filesystem::path& programFolder() const { return m_programFolder; }
    const std::vector<FieldDefinition>& fields() const { return m_fields; }
    std::vector<std::string> fieldIdentifiers() const;
    const std::vector<std::string>& templateNames() const { return m_templateNames; }

    // "release/" + this form's Dir + "/tpl/" + name; the path of a picked template.
    std::string templatePathFor(const std::string& name) const;

    // Field navigation: number of fields - 1 (-1 with none), and the position used by next/previous.
    int lastFieldNumber() const { return static_cast<int>(m_fields.size()) - 1; }
    int navigationPosition() const { return m_position; }
    void setNavigationPosition(int field) { m_position = field; }
    // Moves on with wrap-around and returns the new position.
    int next();
    int previous();

private:
    std::filesystem::path m_programFolder;
    SectionRecord m_section;
    std::vector<FieldDefinition> m_fields;
    std::vector<std::string> m_templateNames;
    int m_position = 0;
};

// A release loaded exactly as a Release form loads it, for tools without a window.
struct LoadedRelease {
    SectionRecord section;
    std::vector<FieldDefinition> fields;    // the section's current field definitions, in order
    std::vector<std::string> identifiers;   // fields[i].identifier
    std::vector<std::string> values;        // each field's value after its value rules
    std::vector<std::string> templateNames; // files directly inside the section's tpl/ folder
};

// Loads section `section` of the catalogue in `programFolder` and fills every field from `valueSource`
// (called with the field identifier; "" for a field without a stored value) through `set value`, then
// reads each field's value as the form would. No named value and no current folder is touched.
LoadedRelease loadReleaseAsForm(const std::filesystem::path& programFolder, const std::string& section,
                                const std::function<std::string(const std::string&)>& valueSource);

// The same for a release file: its [main] Type names the section, its [Values] fill the fields.
LoadedRelease loadReleaseFileAsForm(const std::filesystem::path& programFolder,
                                    const std::filesystem::path& releaseFile);

} // namespace relquill
