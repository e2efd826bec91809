#pragma once

#include "core/release_values.h"
#include "generator/release_form_model.h"

#include <string>
#include <vector>

namespace relquill {

class NamedValues;

// The release values of a release loaded as the Release form loads it, for template expansion without
// a window. `fieldValue` answers for the field whose number the named value `index` holds.
class CliRelease : public ReleaseValues {
public:
    CliRelease(LoadedRelease release, const NamedValues& named)
        : m_release(std::move(release))
        , m_named(named) {}

    void setTemplate(const std::string& name) { m_templatePath = m_release.section.templateFolder() + name; }
    const LoadedRelease& loaded() const { return m_release; }

    std::vector<std::string> fieldIdentifiers() const override { return m_release.identifiers; }
    std::string fieldValue() const override;
    std::string templatePath() const override { return m_templatePath; }
    std::string titleMask() const override { return m_release.section.titleMask; }
    std::string newTopicAddress() const override { return m_release.section.newTopicAddress; }
    std::string sectionName() const override { return m_release.section.name; }

private:
    LoadedRelease m_release;
    const NamedValues& m_named;
    std::string m_templatePath;
};

} // namespace relquill
