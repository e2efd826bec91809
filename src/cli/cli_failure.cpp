#include "cli/cli_failure.h"

#include <algorithm>

namespace relquill {

std::string withKnownNames(const std::string& message, const std::vector<std::string>& known) {
    std::string listed;
    for (const std::string& name : known)
        listed += (listed.empty() ? "" : ", ") + name;
    return message + " (known: " + (listed.empty() ? std::string("none") : listed) + ")";
}

namespace {
// The name without its last ending; a name that only has an ending (".txt") keeps it.
std::string withoutEnding(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}
} // namespace

std::string templateNamed(const std::vector<std::string>& names, const std::string& wanted) {
    if (std::find(names.begin(), names.end(), wanted) != names.end())
        return wanted;
    std::vector<std::string> matches;
    std::copy_if(names.begin(), names.end(), std::back_inserter(matches),
                 [&](const std::string& name) { return !wanted.empty() && withoutEnding(name) == wanted; });
    if (matches.size() == 1)
        return matches.front();
    throw CliFailure{withKnownNames(
        (matches.empty() ? "no such template: " : "more than one template is called ") + wanted, names)};
}

} // namespace relquill
