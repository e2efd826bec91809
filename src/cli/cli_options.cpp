/*
 * Turns the words after the program's name into a CliCall checked against a table of commands, and
 * renders the same table as usage text. parseCommandLine makes one pass, in which the first word
 * that is neither an option nor an option's value picks the command, and then checks the number of
 * operands. CliCall and the errors point into the caller's `commands`, so that vector must stay
 * alive and unchanged while they are in use.
 */
#include "cli/cli_options.h"

#include <algorithm>

namespace relquill {

namespace {

const std::vector<CliOption>& toolOptions() {
    // Static, because optionNamed hands out pointers into this list.
    static const std::vector<CliOption> options{
        {kRootOption, "ПАПКА"}, {kCp1251Option, ""}, {kHelpOption, ""}, {"-h", ""}, {kVersionOption, ""}};
    return options;
}

const CliOption* optionNamed(const std::vector<CliOption>& options, const std::string& name) {
    const auto found =
        std::find_if(options.begin(), options.end(), [&](const CliOption& o) { return o.name == name; });
    return found == options.end() ? nullptr : &*found;
}

// A lone "-" is too short to count, so it stays an operand, while a word such as "-5" is taken for
// an option unless "--" came before it.
bool looksLikeOption(const std::string& word) {
    return word.size() > 1 && word[0] == '-';
}

std::string operandList(const CliCommand& command) {
    std::string list;
    for (const std::string& operand : command.operands)
        list += " " + operand;
    const std::string more = command.moreOperands ? " ..." : "";
    // The dots belong inside the last bracket: needed A with optional B and C gives " A [B] [C
    // ...]", and A alone gives " A ...". Comparing addresses finds the last element even when two
    // operands have the same text.
    for (const std::string& operand : command.optionalOperands)
        list += " [" + operand + (&operand == &command.optionalOperands.back() ? more : "") + "]";
    return command.optionalOperands.empty() ? list + more : list;
}

} // namespace

bool CliCall::has(const std::string& option) const {
    return values.count(option) > 0 || std::find(switches.begin(), switches.end(), option) != switches.end();
}

std::string CliCall::value(const std::string& option, const std::string& fallback) const {
    const auto found = values.find(option);
    return found == values.end() ? fallback : found->second;
}

CliCall parseCommandLine(const std::vector<CliCommand>& commands, const std::vector<std::string>& words) {
    CliCall call;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (!optionsEnded && word == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || !looksLikeOption(word)) {
            if (call.command) {
                call.operands.push_back(word);
                continue;
            }
            const auto found = std::find_if(commands.begin(), commands.end(),
                                            [&](const CliCommand& c) { return c.name == word; });
            if (found == commands.end())
                throw CliUsageError{"неизвестная команда: " + word, nullptr};
            call.command = &*found;
            continue;
        }
        // The tool's options are looked up first, so a command's own option of the same name would
        // be hidden by them.
        const CliOption* option = optionNamed(toolOptions(), word);
        if (!option && call.command)
            option = optionNamed(call.command->options, word);
        if (!option) {
            // Before a command is chosen its options cannot be checked, so a word that some
            // command knows is reported as misplaced rather than unknown.
            const bool another =
                !call.command && std::any_of(commands.begin(), commands.end(), [&](const auto& c) {
                    return optionNamed(c.options, word) != nullptr;
                });
            throw CliUsageError{another ? "параметр " + word + " ставится после команды"
                                        : "неизвестный параметр: " + word,
                                call.command};
        }
        if (option->value.empty()) {
            // "-h" is stored as "--help", so callers need to ask for one spelling.
            call.switches.push_back(option->name == "-h" ? kHelpOption : option->name);
            continue;
        }
        if (i + 1 >= words.size())
            throw CliUsageError{"после " + word + " нужно " + option->value, call.command};
        // The next word is the value whatever it looks like: in "--root --help" the folder is
        // "--help". The increment keeps the loop from reading that word again.
        call.values[option->name] = words[++i];
    }
    // Help and the version need nothing else.
    if (call.has(kHelpOption) || call.has(kVersionOption))
        return call;
    if (!call.command)
        throw CliUsageError{"не указана команда", nullptr};
    const CliCommand& command = *call.command;
    // The count given is also the index of the first missing operand: with one of two present,
    // operands[1] is named.
    if (call.operands.size() < command.operands.size())
        throw CliUsageError{"не хватает аргумента " + command.operands[call.operands.size()], call.command};
    const std::size_t most = command.operands.size() + command.optionalOperands.size();
    if (!command.moreOperands && call.operands.size() > most)
        throw CliUsageError{"лишний аргумент: " + call.operands[most], call.command};
    return call;
}

std::string commandLine(const CliCommand& command) {
    return command.name + (command.synopsis.empty() ? operandList(command) : " " + command.synopsis);
}

namespace {

std::string indented(const std::string& text, const std::string& margin) {
    std::string lines;
    std::size_t start = 0;
    while (start < text.size()) {
        // The last line may have no line break; find then gives npos, min turns it into the text's
        // size, and `start` passes the end. "a\nb" and "a\nb\n" both come out as two lines.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines += margin + text.substr(start, end - start) + "\n";
        start = end + 1;
    }
    return lines;
}

} // namespace

std::string commandUsage(const CliCommand& command) {
    return "использование: relquill-cli [--root ПАПКА] [--cp1251] " + commandLine(command) + "\n" +
           indented(command.about, "    ");
}

std::string shortToolUsage(const std::vector<CliCommand>& commands) {
    std::string names;
    for (const CliCommand& command : commands)
        names += (names.empty() ? "" : ", ") + command.name;
    return "использование: relquill-cli [--root ПАПКА] [--cp1251] КОМАНДА ...\nкоманды: " + names +
           "\nподробно: relquill-cli --help\n";
}

std::string toolUsage(const std::vector<CliCommand>& commands) {
    std::string usage = "использование: relquill-cli [--root ПАПКА] [--cp1251] КОМАНДА ...\n\nкоманды:\n";
    for (const CliCommand& command : commands)
        usage += "  " + commandLine(command) + "\n" + indented(command.about, "      ");
    return usage;
}

} // namespace relquill
