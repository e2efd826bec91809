/*
 * Gathers what a release form works with: the section's record, its field definitions and the
 * names of its template files. The model keeps them and steps through the fields, while the
 * loading functions return them in a struct together with the field values. Both read the section
 * record first, because its paths lead to the definitions and templates.
 */
#include "generator/release_form_model.h"

#include "core/file_io.h"
#include "generator/release_file.h"

#include <algorithm>
#include <system_error>

namespace relquill {

std::vector<std::string> templateNamesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    // A failed open or step ends the loop; names gathered before it are still returned.
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::error_code ignored;
        // An entry whose type can't be read is skipped, and its separate error code keeps it from
        // ending the scan.
        if (it->is_regular_file(ignored))
            names.push_back(pathToUtf8(it->path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

void ReleaseFormModel::open(NamedValues& values, const std::string& section,
                            const SectionLoadEffects& effects) {
    m_programFolder = programFolderOf(values);
    m_section = loadSection(values, section, effects);
    m_fields = readFieldDefinitions(m_programFolder, m_section.releaseFile, m_section.releaseDir);
    m_templateNames = templateNamesIn(m_programFolder / pathFromUtf8(m_section.templateFolder()));
    m_position = 0;
}

std::vector<std::string> ReleaseFormModel::fieldIdentifiers() const {
    std::vector<std::string> identifiers;
    identifiers.reserve(m_fields.size());
    for (const FieldDefinition& field : m_fields)
        identifiers.push_back(field.identifier);
    return identifiers;
}

std::string ReleaseFormModel::templatePathFor(const std::string& name) const {
    return m_section.templateFolder() + name;
}

int ReleaseFormModel::next() {
    // With three fields the last number is 2, so 0, 1, 2 is followed by 0.
    m_position = m_position != lastFieldNumber() ? m_position + 1 : 0;
    return m_position;
}

int ReleaseFormModel::previous() {
    m_position = m_position == 0 ? lastFieldNumber() : m_position - 1;
    return m_position;
}

LoadedRelease loadReleaseAsForm(const std::filesystem::path& programFolder, const std::string& section,
                                const std::function<std::string(const std::string&)>& valueSource) {
    LoadedRelease release;
    release.section = readSectionRecord(programFolder, section);
    release.fields =
        readFieldDefinitions(programFolder, release.section.releaseFile, release.section.releaseDir);
    release.templateNames = templateNamesIn(programFolder / pathFromUtf8(release.section.templateFolder()));
    for (const FieldDefinition& field : release.fields) {
        FieldModel model(field.kind);
        // Calling an empty std::function would throw, so without a source each field is set to "".
        model.setValue(valueSource ? valueSource(field.identifier) : std::string());
        // Pushed in step with the values, so index i means the same field in both and in fields.
        release.identifiers.push_back(field.identifier);
        release.values.push_back(model.value());
    }
    return release;
}

LoadedRelease loadReleaseFileAsForm(const std::filesystem::path& programFolder,
                                    const std::filesystem::path& releaseFile) {
    // The lambda may hold releaseFile by reference because it is called only before
    // loadReleaseAsForm returns.
    return loadReleaseAsForm(
        programFolder, readReleaseSection(releaseFile),
        [&](const std::string& identifier) { return readReleaseValue(releaseFile, identifier); });
}

} // namespace relquill
