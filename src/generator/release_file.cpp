#include "generator/release_file.h"

#include "core/case_fold.h"
#include "core/cp1251.h"
#include "core/file_io.h"
#include "core/hex.h"
#include "core/ini_document.h"
#include "core/ini_file.h"

namespace relquill {

bool isReleaseFileName(std::string_view pathUtf8) {
    const std::string name = pathToUtf8(pathFromUtf8(pathUtf8).filename());
    static constexpr std::string_view kSuffix = ".rql";
    if (name.size() < kSuffix.size())
        return false;
    return equalsNoCase(std::string_view(name).substr(name.size() - kSuffix.size()), kSuffix);
}

std::string readReleaseSection(const std::filesystem::path& file) {
    return hexDecodeText(ini::readWholeString(file, "main", "Type"));
}

std::string readReleaseValue(const std::filesystem::path& file, const std::string& identifier) {
    return hexDecodeText(ini::readWholeString(file, "Values", identifier));
}

std::string serializeRelease(const std::string& section,
                             const std::vector<std::pair<std::string, std::string>>& values) {
    std::string out = "[main]\r\nType=" + hexEncodeText(section) + "\r\n[Values]\r\n";
    for (const auto& [identifier, value] : values) {
        // Identifiers are section names of a shared field file: one that cannot stand as a key (such
        // as "[x" or "a=b") could never be read back and would break the lines after it.
        if (IniDocument::isWritableKeyName(identifier))
            out += utf8ToCp1251(identifier) + "=" + hexEncodeText(value) + "\r\n";
    }
    return out;
}

bool writeRelease(const std::filesystem::path& file, const std::string& section,
                  const std::vector<std::pair<std::string, std::string>>& values) {
    const bool written = writeFileAtomically(file, serializeRelease(section, values));
    ini::forget(file);
    return written;
}

} // namespace relquill
