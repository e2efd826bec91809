#pragma once

#include "generator/release_values.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace relquill {

class NamedValues;

// The section catalogue of a program folder, as the section chooser and the Release form read it.
class CliCatalogue {
public:
    explicit CliCatalogue(std::filesystem::path programFolder);

    bool exists() const;
    std::vector<std::string> sections() const;
    // The catalogue's own spelling of a section (names match without regard to case), if it has it.
    std::optional<std::string> find(const std::string& section) const;
    // The names of the files directly inside the section's template folder, in name order.
    std::vector<std::string> templates(const std::string& section) const;
    std::string key(const std::string& section, const char* key) const;
    const std::filesystem::path& programFolder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
};

// A release file loaded as a Release form loads it: the section's current field definitions, each
// field's stored value put into its control and read back by the rule of the field's kind.
class CliRelease : public ReleaseValues {
public:
    CliRelease(const CliCatalogue& catalogue, const std::string& section, const std::filesystem::path& file,
               const NamedValues& named);

    void setTemplate(const std::string& name);

    std::vector<std::string> fieldIdentifiers() const override { return m_identifiers; }
    std::string fieldValue() const override;
    std::string templatePath() const override { return m_templatePath; }
    std::string titleMask() const override { return m_mask; }
    std::string newTopicAddress() const override { return m_url; }
    std::string sectionName() const override { return m_section; }

private:
    const NamedValues& m_named;
    std::string m_section;
    std::string m_dir;
    std::string m_mask;
    std::string m_url;
    std::string m_templatePath;
    std::vector<std::string> m_identifiers;
    std::vector<std::string> m_values;
};

} // namespace relquill
