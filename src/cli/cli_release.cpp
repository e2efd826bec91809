#include "cli/cli_release.h"

#include "core/case_fold.h"
#include "core/file_io.h"
#include "core/ini_file.h"
#include "core/named_values.h"
#include "generator/release_file.h"
#include "post/template_expansion.h"

#include <algorithm>
#include <system_error>

namespace relquill {

namespace {

// What a field's control gives back for a stored value: single-line and drop-down fields their text,
// a multi-line field its text by the editor rule, a field of unknown kind nothing.
std::string valueOfKind(const std::string& type, const std::string& stored) {
    if (type == "word" || type == "combobox")
        return stored;
    if (type == "text")
        return editorText(stored);
    return {};
}

} // namespace

CliCatalogue::CliCatalogue(std::filesystem::path programFolder)
    : m_folder(std::move(programFolder)) {}

bool CliCatalogue::exists() const {
    std::error_code error;
    return std::filesystem::is_regular_file(m_folder / "release" / "conf.ini", error);
}

std::vector<std::string> CliCatalogue::sections() const {
    return ini::sectionNames(m_folder / "release" / "conf.ini");
}

std::optional<std::string> CliCatalogue::find(const std::string& section) const {
    for (const std::string& name : sections()) {
        if (equalsNoCase(name, section))
            return name;
    }
    return std::nullopt;
}

std::string CliCatalogue::key(const std::string& section, const char* key) const {
    return ini::readString(m_folder / "release" / "conf.ini", section, key);
}

std::vector<std::string> CliCatalogue::templates(const std::string& section) const {
    std::vector<std::string> names;
    const std::filesystem::path folder = m_folder / "release" / pathFromUtf8(key(section, "Dir")) / "tpl";
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError))
            names.push_back(pathToUtf8(it->path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

CliRelease::CliRelease(const CliCatalogue& catalogue, const std::string& section,
                       const std::filesystem::path& file, const NamedValues& named)
    : m_named(named)
    , m_section(section)
    , m_dir(catalogue.key(section, "Dir"))
    , m_mask(catalogue.key(section, "Mask"))
    , m_url(catalogue.key(section, "URL")) {
    const std::filesystem::path fields =
        catalogue.programFolder() / "release" / pathFromUtf8(m_dir) / "null.ini";
    for (const std::string& identifier : ini::sectionNames(fields)) {
        m_identifiers.push_back(identifier);
        m_values.push_back(
            valueOfKind(ini::readString(fields, identifier, "Type"), readReleaseValue(file, identifier)));
    }
}

void CliRelease::setTemplate(const std::string& name) {
    m_templatePath = "release/" + m_dir + "/tpl/" + name;
}

std::string CliRelease::fieldValue() const {
    const long long index = m_named.number("index");
    if (index < 0 || static_cast<unsigned long long>(index) >= m_values.size())
        return {};
    return m_values[static_cast<std::size_t>(index)];
}

} // namespace relquill
