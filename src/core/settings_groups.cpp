/*
 * Moves groups of settings between an INI file and the table of named values. settingsGroup()
 * holds the fixed list of sections and names, and loading and saving both walk it, so a name added
 * there is handled both ways. Groups may overlap: A and D list the same names, and B covers those
 * of C and E.
 */
#include "core/settings_groups.h"

#include "core/ini_file.h"
#include "core/text.h"

#include <cstdlib>

namespace relquill {

namespace {

struct Entry {
    std::string name;
    std::string fallback;
};

// Splits at the first "=", so a default may hold more of them: "a=b=c" gives the name "a" and the
// default "b=c".
Entry splitEntry(const std::string& entry) {
    const auto eq = entry.find('=');
    if (eq == std::string::npos)
        return {entry, {}};
    return {entry.substr(0, eq), entry.substr(eq + 1)};
}

double textToReal(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod leaves `end` at the start when it finds no number, which gives 0.0 here. Text after a
    // number is ignored: "2.5x" gives 2.5.
    return end == text.c_str() ? 0.0 : value;
}

} // namespace

const SettingsGroupDefinition& settingsGroup(SettingsGroup group) {
    // Built at the first call and kept until the program ends, so the returned references stay
    // valid. No entry carries a default, so a missing key loads as empty text, or as 0 into a
    // number.
    static const SettingsGroupDefinition kA{"net", {"username", "password"}};
    static const SettingsGroupDefinition kB{"general", {"update_time", "autoconnect"}};
    static const SettingsGroupDefinition kC{"general", {"autoconnect"}};
    static const SettingsGroupDefinition kD{"net", {"username", "password"}};
    static const SettingsGroupDefinition kE{"general", {"update_time"}};
    static const SettingsGroupDefinition kF{"net", {"https", "cafile"}};
    switch (group) {
    case SettingsGroup::A:
        return kA;
    case SettingsGroup::B:
        return kB;
    case SettingsGroup::C:
        return kC;
    case SettingsGroup::D:
        return kD;
    case SettingsGroup::E:
        return kE;
    case SettingsGroup::F:
        return kF;
    }
    return kA;
}

void loadSettingsGroup(const std::filesystem::path& file, SettingsGroup group, NamedValues& values) {
    const auto& definition = settingsGroup(group);
    for (const auto& raw : definition.entries) {
        const Entry entry = splitEntry(raw);
        // Asked separately from reading, so that a key left empty on purpose does not get the
        // default.
        const bool present = ini::hasKey(file, definition.section, entry.name);
        const std::string text =
            present ? ini::readString(file, definition.section, entry.name) : entry.fallback;
        // The kind must be looked at before the value is set. A value meant as a number has to
        // hold one before loading, or it becomes text.
        const Value& current = values.get(entry.name);
        if (current.isNumber())
            values.set(entry.name, textToInt(text));
        else if (current.isReal())
            values.set(entry.name, textToReal(text));
        else
            values.set(entry.name, text);
    }
}

bool saveSettingsGroup(const std::filesystem::path& file, SettingsGroup group, const NamedValues& values) {
    const auto& definition = settingsGroup(group);
    // Each write stands to the left of `&& ok`, so the remaining entries are still written after
    // one fails, and the failure is kept.
    bool ok = true;
    for (const auto& raw : definition.entries) {
        const Entry entry = splitEntry(raw);
        // config.ini is the member's own: a new one is readable by its owner only.
        ok = ini::writeString(file, definition.section, entry.name, values.text(entry.name),
                              NewFileAccess::OwnerOnly) &&
             ok;
    }
    return ok;
}

} // namespace relquill
