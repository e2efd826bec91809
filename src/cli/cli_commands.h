#pragma once

#include "cli/cli_options.h"

#include <string>
#include <string_view>
#include <vector>

namespace relquill {

// Every command of relquill-cli with what it takes and what it does, in the order --help lists them.
const std::vector<CliCommand>& cliCommands();

// The command called `name` (one of cliCommands()).
const CliCommand& cliCommand(std::string_view name);

// The whole --help text: the commands, then the tool's own options and its exit statuses.
std::string cliHelp();

} // namespace relquill
