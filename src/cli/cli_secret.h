#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace relquill {

// The secret that relquill filed under `key` in the desktop's secret store, read through the program's
// keychain module (beside the executable, or in ../lib/relquill when installed); nothing when there is
// no module, no store or no such secret.
std::optional<std::string> readDesktopSecret(const std::filesystem::path& executableFolder,
                                             const std::string& key);

} // namespace relquill
