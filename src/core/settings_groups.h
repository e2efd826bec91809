#pragma once

#include "core/named_values.h"

#include <filesystem>
#include <string>
#include <vector>

namespace relquill {

// The groups of config.ini: each names one section and the named values that move between its keys
// and the program-wide table. F, the forum connection ([net] https and cafile), is only ever read:
// the member writes it by hand.
enum class SettingsGroup { A, B, C, D, E, F };

struct SettingsGroupDefinition {
    std::string section;
    std::vector<std::string> entries; // "name" or "name=default"
};

const SettingsGroupDefinition& settingsGroup(SettingsGroup group);

// Loads one group from an INI file into the named values. The kind a value holds at that moment
// decides how its key is read: nothing or text -> text, a whole number -> the text-to-number rule,
// a real number -> text converted to a real number. A missing key gives the entry's default.
void loadSettingsGroup(const std::filesystem::path& file, SettingsGroup group, NamedValues& values);

// Writes one group's named values as text (an empty value as an empty key). False when the file
// could not be written; the values in memory stay as they are.
bool saveSettingsGroup(const std::filesystem::path& file, SettingsGroup group, const NamedValues& values);

} // namespace relquill
