/*
 * Makes and changes release files from field assignments. makeRelease(), changeRelease() and
 * recordReleaseTopic() all end in writeWith(), which loads the section as a form, fills each field
 * from its assignment or else from the `kept` callback, checks the assignments and writes the
 * file. The callers differ in what they keep: a new release starts with empty values and default
 * extras, the other two read both from the existing file.
 */
#include "cli/cli_edit.h"

#include "cli/cli_failure.h"
#include "cli/cli_options.h"
#include "core/file_io.h"
#include "generator/field_model.h"
#include "generator/release_file.h"
#include "generator/release_form_model.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <system_error>
#include <utility>

namespace relquill {

std::vector<FieldAssignment> parseAssignments(const std::vector<std::string>& words) {
    std::vector<FieldAssignment> assignments;
    for (const std::string& word : words) {
        const std::size_t equals = word.find('=');
        // Only the first "=" separates: "a=b=c" assigns "b=c" to "a", and "a=" assigns an empty
        // value. A word without "=" or with nothing before it is a usage error.
        if (equals == std::string::npos || equals == 0)
            throw CliUsageError{"не ПОЛЕ=ЗНАЧЕНИЕ: " + word};
        assignments.push_back({word.substr(0, equals), word.substr(equals + 1)});
    }
    return assignments;
}

namespace {

// How many UTF-16 code units the text takes, as a Qt control counts its characters.
std::size_t utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        units += (byte & 0xC0) != 0x80; // a character starts
        units += byte >= 0xF0;          // and takes a pair of units
    }
    return units;
}

} // namespace

std::string fieldValueProblem(const FieldDefinition& field, const std::string& value) {
    const std::string named =
        "поле «" + (field.name.empty() ? field.identifier : field.name) + "» (" + field.identifier + ")";
    // Must come first, because the next test reads the kind through the optional.
    if (!field.kind)
        return named + " без типа (Type=): форма не хранит его значение";
    // A text field may hold line breaks and any length; the limits below are for the other kinds.
    if (*field.kind == FieldKind::Text)
        return {};
    if (value.find_first_of("\r\n") != std::string::npos)
        return named + " — одна строка, а в значении перенос строки";
    // A value of exactly kLongestFieldLine units still passes.
    if (utf16Length(value) > static_cast<std::size_t>(kLongestFieldLine))
        return named + ": значение длиннее " + std::to_string(kLongestFieldLine) + " знаков";
    return {};
}

namespace {

// The value of an assignment to `identifier`; the last one counts, as typing twice would.
const FieldAssignment* assignmentTo(const std::vector<FieldAssignment>& assignments,
                                    const std::string& identifier) {
    // Searches from the end: after "a=1 a=2" the field gets 2.
    const auto found = std::find_if(assignments.rbegin(), assignments.rend(),
                                    [&](const FieldAssignment& a) { return a.identifier == identifier; });
    return found == assignments.rend() ? nullptr : &*found;
}

void writeWith(const std::filesystem::path& programFolder, const std::string& section,
               const std::filesystem::path& file, const std::vector<FieldAssignment>& assignments,
               const std::function<std::string(const std::string&)>& kept, const ReleaseExtras& extras) {
    // The values are complete in memory before anything is written, so a command can read the same
    // file it then overwrites. `kept` supplies the fields that have no assignment.
    const LoadedRelease release = loadReleaseAsForm(programFolder, section, [&](const std::string& id) {
        const FieldAssignment* assigned = assignmentTo(assignments, id);
        return assigned ? assigned->value : kept(id);
    });
    // Each assignment is checked, even one that a later one overrides, and the first bad one stops
    // the command before the file is touched.
    for (const FieldAssignment& assignment : assignments) {
        const auto& ids = release.identifiers;
        const auto id = std::find(ids.begin(), ids.end(), assignment.identifier);
        if (id == ids.end())
            throw CliFailure{
                withKnownNames("в разделе " + section + " нет поля " + assignment.identifier, ids)};
        // The position of the identifier is also that of its definition, as the two lists run in
        // parallel.
        const std::string problem =
            fieldValueProblem(release.fields[static_cast<std::size_t>(id - ids.begin())], assignment.value);
        if (!problem.empty())
            throw CliFailure{problem};
    }
    // Writes the section's whole set of fields, in the form's order, not only the assigned ones.
    std::vector<std::pair<std::string, std::string>> values;
    for (std::size_t i = 0; i < release.identifiers.size(); ++i)
        values.emplace_back(release.identifiers[i], release.values[i]);
    // A value is never saved with a character lost: text that is not UTF-8 is refused, naming it.
    const ReleaseWrite written = writeRelease(file, release.section.name, values, extras);
    // Values that were refused are reported apart from a write that failed.
    if (!written.problem.empty())
        throw CliFailure{"релиз не сохранён: " + pathToUtf8(file) + ": " + written.problem};
    if (!written)
        throw CliFailure{pathToUtf8(file) + ": не удалось записать (" + written.failure + ")"};
}

} // namespace

void makeRelease(const std::filesystem::path& programFolder, const std::string& section,
                 const std::filesystem::path& file, const std::vector<FieldAssignment>& assignments) {
    std::error_code error;
    // With an error code exists() does not throw; it returns false for a path it cannot check, and
    // the attempt goes on to the write.
    if (std::filesystem::exists(file, error))
        throw CliFailure{"файл " + pathToUtf8(file) + " уже есть (его значения меняет set)"};
    writeWith(programFolder, section, file, assignments, [](const std::string&) { return std::string(); },
              {});
}

void changeRelease(const std::filesystem::path& programFolder, const std::string& section,
                   const std::filesystem::path& file, const std::vector<FieldAssignment>& assignments) {
    // The rest of the release (template, edited post, media, torrent, ...) stays as it was.
    writeWith(
        programFolder, section, file, assignments,
        [&](const std::string& id) { return readReleaseValue(file, id); }, readReleaseExtras(file));
}

// Saves the release again without assignments: the field values are read back from the file, and
// of the extras only the topic address is replaced.
void recordReleaseTopic(const std::filesystem::path& programFolder, const std::string& section,
                        const std::filesystem::path& file, const std::string& topicAddress) {
    ReleaseExtras extras = readReleaseExtras(file);
    extras.topicAddress = topicAddress;
    writeWith(
        programFolder, section, file, {}, [&](const std::string& id) { return readReleaseValue(file, id); },
        extras);
}

} // namespace relquill
