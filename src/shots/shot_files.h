#pragma once

#include "core/utf8_path.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

// The file handling of the screenshot library, which links nothing of the program's own (it is loaded
// as a module of its own).
namespace relquill {

enum class NewFile {
    Written,
    Exists, // something (a file, a folder, a link even to nowhere) has the name already; left as it is
    Failed, // no room, no access, no folder...; nothing is left behind
};

// Creates `path` as a new file holding `bytes`. Whatever holds the name already is never opened, so
// nothing is written through a link someone planted. `privateFile`: readable by the member alone,
// else as the member's umask says. On NewFile::Failed, `error` (when given) says why.
NewFile writeNewFile(const std::filesystem::path& path, std::string_view bytes, bool privateFile,
                     std::error_code* error = nullptr);

} // namespace relquill
