#pragma once

#include <QString>

#include <filesystem>

namespace relquill {

class MessageBoxes;
class ShellOpener;

// Addresses that data files name (a section's rules, its new-topic address) reach the desktop's opener
// only when they pass the checks of core/open_checks.h; a refused one is named to the member in a short
// box, and nothing is opened.

// A web address: http or https ("www." gets "http://").
void openWebAddressFromData(ShellOpener& shell, MessageBoxes& boxes, const QString& address);

// A section's rules: a web address as above, or a document of a viewable kind that really lies inside
// the program folder. An empty value does nothing.
void openRulesFromData(ShellOpener& shell, MessageBoxes& boxes, const QString& rules,
                       const std::filesystem::path& programFolder);

} // namespace relquill
