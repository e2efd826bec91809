#pragma once

#include "core/file_io.h"

#include <string>
#include <vector>

namespace relquill {

// A missing file, section, template or field: relquill-cli reports the message and exits with status 1.
struct CliFailure {
    std::string message;
};

// `message` followed by the names that would have been accepted, so a typo can be put right at once:
// "нет такого раздела: X (есть: A, B)"; "(нет ни одного)" when there is nothing to choose from.
std::string withKnownNames(const std::string& message, const std::vector<std::string>& known);

// A template of `names` (the files of a section's tpl/ folder) by its full name or by its name without
// its ending ("стандартный" for "стандартный.txt"); a full name wins over a shorter one. Throws
// CliFailure listing the templates when none or more than one matches.
std::string templateNamed(const std::vector<std::string>& names, const std::string& wanted);

// Why a file given on the command line (FILE, or "-" for standard input) cannot be read.
std::string readProblem(const std::string& file, ReadFailure failure);

} // namespace relquill
