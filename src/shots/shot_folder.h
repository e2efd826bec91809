#pragma once

#include <filesystem>

// The folder one screenshot run of the window writes its pictures into before they are uploaded.
namespace relquill {

// A new folder for one run, the member's alone (0700): made by an exclusive creation under a random
// name ("relquill-shots-XXXXXX"), so that no one else's file or link can be in it or in its place.
// Made under `parent` when given, else under $XDG_RUNTIME_DIR where that is an absolute path to a
// folder that takes it, else under the temporary folder. Empty when none can be made.
std::filesystem::path makeShotFolder(const std::filesystem::path& parent = {});

// Removes a folder made by makeShotFolder with what its run wrote (the files right in it; a link is
// removed, never what it points to). Nothing else is there: no one else can write into it.
void removeShotFolder(const std::filesystem::path& folder);

} // namespace relquill
