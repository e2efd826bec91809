#pragma once

#include <map>
#include <string>
#include <vector>

namespace relquill {

// An option of a command: "--count N" takes a value (named by `value` in the usage), "--force" does not.
struct CliOption {
    std::string name;
    std::string value; // empty for a switch
};

// One command of relquill-cli: what it takes, and its part of the usage text.
struct CliCommand {
    std::string name;
    std::vector<std::string> operands;         // needed, in order ("ФАЙЛ.rql", "ШАБЛОН")
    std::vector<std::string> optionalOperands; // may follow them ("ФАЙЛ|-")
    bool moreOperands = false; // any number may follow those ("ПОЛЕ=ЗНАЧЕНИЕ ...")
    std::vector<CliOption> options;
    std::string synopsis; // what follows the command's name in its usage line, when more than its operands
    std::string about;    // what it does, one or more lines
};

// What the command line asks for: the command (empty for none), its operands and the options given.
// The tool's own options (--root, --cp1251, --help, --version) may stand before the command or among
// its words; "--" ends the options (so a file may be called "-x"); "-" is an operand (standard input).
struct CliCall {
    const CliCommand* command = nullptr;
    std::vector<std::string> operands;
    std::map<std::string, std::string> values; // valued options, the last one given counts
    std::vector<std::string> switches;

    bool has(const std::string& option) const;
    // The option's value, or `fallback` when it is not given.
    std::string value(const std::string& option, const std::string& fallback = {}) const;
};

// A command line that does not fit its command: `problem` says what is wrong; `command` is the
// command whose usage goes with it (null for the tool's usage as a whole).
struct CliUsageError {
    std::string problem;
    const CliCommand* command = nullptr;
};

// The tool's own options, valid with every command.
inline constexpr const char* kRootOption = "--root";
inline constexpr const char* kCp1251Option = "--cp1251";
inline constexpr const char* kHelpOption = "--help";
inline constexpr const char* kVersionOption = "--version";

// Reads the words after the program's name against `commands`; throws CliUsageError.
CliCall parseCommandLine(const std::vector<CliCommand>& commands, const std::vector<std::string>& words);

// The command's name and what it takes: "post ФАЙЛ.rql ШАБЛОН".
std::string commandLine(const CliCommand& command);
// The usage of one command: its synopsis line and what it does.
std::string commandUsage(const CliCommand& command);
// The usage of the whole tool: every command with what it does.
std::string toolUsage(const std::vector<CliCommand>& commands);
// The usage of the whole tool in three lines: the command names, and how to get the rest.
std::string shortToolUsage(const std::vector<CliCommand>& commands);

} // namespace relquill
