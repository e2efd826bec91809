/*
 * Builds the messages relquill-cli fails with and resolves a template name typed on the command
 * line. templateNamed looks for the exact name first and for the name without its ending second,
 * and hands the whole list to withKnownNames when neither settles it. readProblem returns its text
 * and leaves the throwing to its caller.
 */
#include "cli/cli_failure.h"

#include <algorithm>

namespace relquill {

std::string withKnownNames(const std::string& message, const std::vector<std::string>& known) {
    std::string listed;
    for (const std::string& name : known)
        listed += (listed.empty() ? "" : ", ") + name;
    return message + (listed.empty() ? std::string(" (нет ни одного)") : " (есть: " + listed + ")");
}

namespace {
// The name without its last ending; a name that only has an ending (".txt") keeps it.
std::string withoutEnding(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    // Cuts at the last dot, so "a.b.txt" becomes "a.b".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}
} // namespace

std::string templateNamed(const std::vector<std::string>& names, const std::string& wanted) {
    if (std::find(names.begin(), names.end(), wanted) != names.end())
        return wanted;
    std::vector<std::string> matches;
    std::copy_if(names.begin(), names.end(), std::back_inserter(matches),
                 [&](const std::string& name) { return !wanted.empty() && withoutEnding(name) == wanted; });
    // With "a.txt" and "a.tpl" in the folder, "a" matches both and is refused rather than settled
    // by list order.
    if (matches.size() == 1)
        return matches.front();
    throw CliFailure{withKnownNames(
        (matches.empty() ? "нет такого шаблона: " : "шаблонов с таким именем несколько: ") + wanted, names)};
}

std::string readProblem(const std::string& file, ReadFailure failure) {
    const std::string name = file == "-" ? "стандартный вход" : file;
    switch (failure) {
    case ReadFailure::None:
        break;
    case ReadFailure::Missing:
        return "нет такого файла: " + name;
    case ReadFailure::NotAFile:
        return name + ": это не файл";
    case ReadFailure::TooLarge:
        return name + ": слишком большой файл";
    case ReadFailure::Unreadable:
        return name + ": не удалось прочитать (нет доступа или ошибка чтения)";
    }
    // Reached for ReadFailure::None: an empty text means there is no problem.
    return {};
}

} // namespace relquill
