#pragma once

#include "generator/field_definition.h"

#include <filesystem>
#include <string>
#include <vector>

namespace relquill {

// One "ID=VALUE" of the command line: the field identifier up to the first "=", the value after it.
struct FieldAssignment {
    std::string identifier;
    std::string value;
};

// Throws CliUsageError for a word without "=" or with nothing before it.
std::vector<FieldAssignment> parseAssignments(const std::vector<std::string>& words);

// Why the Release form's field could not hold `value` as it is, or "": a field of no kind keeps no
// value, and a "word" or "combobox" field is one line of at most kLongestFieldLine characters.
std::string fieldValueProblem(const FieldDefinition& field, const std::string& value);

// Writes a new release file of `section` (the catalogue's spelling) with the given values and every
// other field empty, each value going through its field's value rules as the Release form's fields do.
// Refuses to replace an existing file. Throws CliFailure naming the section's fields for an unknown ID,
// and for a value its field cannot hold in the form (see fieldValueProblem).
void makeRelease(const std::filesystem::path& programFolder, const std::string& section,
                 const std::filesystem::path& file, const std::vector<FieldAssignment>& assignments);

// Changes the given values of an existing release file and keeps the others and the rest of the
// release, as loading the release into a Release form, typing the values and saving it would.
// Both keep every character (a value that is not UTF-8 is refused with CliFailure, nothing written).
void changeRelease(const std::filesystem::path& programFolder, const std::string& section,
                   const std::filesystem::path& file, const std::vector<FieldAssignment>& assignments);

// Keeps the address of the topic the release was published as in its file; its values and the rest of
// it stay as they are.
void recordReleaseTopic(const std::filesystem::path& programFolder, const std::string& section,
                        const std::filesystem::path& file, const std::string& topicAddress);

} // namespace relquill
