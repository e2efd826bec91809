// relquill-cli: the release generator and the preview conversion without a window, giving byte for
// byte what the windows give for the same release file, template and program folder. Every command
// line is read against the table of commands (cli_commands.cpp), which is also what --help shows.
#include "cli/cli_commands.h"
#include "cli/cli_edit.h"
#include "cli/cli_failure.h"
#include "cli/cli_options.h"
#include "cli/cli_publish.h"
#include "cli/cli_release.h"
#include "cli/cli_secret.h"
#include "cli/cli_shots.h"
#include "cli/cli_torrent.h"
#include "core/case_fold.h"
#include "core/cp1251.h"
#include "core/file_io.h"
#include "core/named_values.h"
#include "core/program_layout.h"
#include "core/text_safety.h"
#include "generator/fill_texts.h"
#include "generator/media_fill.h"
#include "generator/release_file.h"
#include "generator/release_form_model.h"
#include "generator/section_catalogue.h"
#include "media/mediainfo_reader.h"
#include "post/bbcode_check.h"
#include "post/bbcode_converter.h"
#include "post/bbcode_tags.h"
#include "post/template_expansion.h"
#include "relquill/build_config.h"
#include "torrent/announce_address.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace {

using namespace relquill;

constexpr int kFailed = 1;
constexpr int kUsageError = 2;

struct Options {
    std::filesystem::path root;
    std::filesystem::path executableFolder;
    bool cp1251 = false;
    CliCall call; // the command and what it was given
};

using Failure = CliFailure;

std::filesystem::path programFolder(const char* argv0) {
#ifdef _WIN32
    wchar_t buffer[32768];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, 32768);
    if (length > 0 && length < 32768)
        return std::filesystem::path(std::wstring(buffer, length)).parent_path();
#else
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        return self.parent_path();
#endif
    std::error_code ignored;
    return std::filesystem::absolute(argv0, ignored).parent_path();
}

void write(const Options& options, std::string_view utf8) {
    const std::string bytes = options.cp1251 ? utf8ToCp1251(utf8) : std::string(utf8);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

// A result as the window gives it, with a line break after it unless it already ends in one, so that
// the shell's prompt and the next result start on a line of their own.
void writeResult(const Options& options, std::string_view utf8) {
    write(options, utf8);
    if (utf8.empty() || utf8.back() != '\n')
        write(options, "\n");
}

std::string readInput(const Options& options, const std::string& name) {
    FileRead read = name == "-" ? readStream(std::cin) : readFile(pathFromUtf8(name));
    if (!read.ok())
        throw Failure{readProblem(name, read.failure)};
    return options.cp1251 ? cp1251ToUtf8(read.bytes) : read.bytes;
}

// A tag table that is there but cannot be read is said on stderr; the work goes on without it, as the
// window's does.
void warnAbout(const std::string& problem) {
    if (!problem.empty())
        std::cerr << "relquill-cli: " << terminalSafe(problem) << '\n';
}

bool hasCatalogue(const std::filesystem::path& root) {
    std::error_code error;
    return std::filesystem::is_regular_file(root / pathFromUtf8(kCatalogueFile), error);
}

// The catalogue's own spelling of a section; names match without regard to letter case.
std::string sectionOf(const std::filesystem::path& root, const std::string& name) {
    if (!hasCatalogue(root))
        throw Failure{"нет каталога разделов: " + pathToUtf8(root / pathFromUtf8(kCatalogueFile))};
    const std::vector<std::string> sections = catalogueSections(root);
    for (const std::string& section : sections) {
        if (equalsNoCase(section, name))
            return section;
    }
    throw Failure{withKnownNames("нет такого раздела: " + name, sections)};
}

// The release file named on the command line, which must be there.
std::filesystem::path existingRelease(const std::string& file) {
    const std::filesystem::path path = pathFromUtf8(file);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw Failure{"нет такого файла: " + file};
    return path;
}

// The release file loaded as the Release form loads it, with the template picked when one is named.
CliRelease load(const std::filesystem::path& root, const std::string& file, const std::string* templateName,
                const NamedValues& named) {
    const std::filesystem::path path = existingRelease(file);
    sectionOf(root, readReleaseSection(path));
    CliRelease release(loadReleaseFileAsForm(root, path), named);
    if (templateName) {
        release.setTemplate(templateNamed(release.loaded().templateNames, *templateName));
    }
    return release;
}

// Fills every field with Media= from a media file or folder, as a drop onto the Release form does
// when filled fields may be replaced, saves the release file in place and says, as the form's status
// line does, which fields were filled.
int fill(const Options& options, const std::string& file, const std::string& media) {
    const std::filesystem::path path = existingRelease(file);
    sectionOf(options.root, readReleaseSection(path));
    LoadedRelease release = loadReleaseFileAsForm(options.root, path);
    const MediaReading reading = readMedia(pathFromUtf8(media));
    const std::string status = mediaStatusText(reading);
    if (reading.failure != MediaFailure::None && reading.failure != MediaFailure::FolderWithoutMedia)
        throw Failure{status};
    const std::vector<MediaFill> fills = mediaFills(release.fields, reading.properties);
    if (fills.empty())
        throw Failure{
            status + (reading.failure == MediaFailure::None ? " — в разделе нет полей для этих данных" : "")};
    const std::vector<MediaFill> applied = mediaFillsToApply(fills, release.values, true);
    for (const MediaFill& filled : applied)
        release.values[filled.field] = filled.value;
    std::vector<std::pair<std::string, std::string>> values;
    for (std::size_t i = 0; i < release.identifiers.size(); ++i)
        values.emplace_back(release.identifiers[i], release.values[i]);
    const ReleaseWrite written = writeRelease(path, release.section.name, values, readReleaseExtras(path));
    if (!written.problem.empty())
        throw Failure{"релиз не сохранён: " + file + ": " + written.problem};
    if (!written)
        throw Failure{file + ": не удалось записать (" + written.failure + ")"};
    // Names the media file and the fields by their captions.
    write(options, terminalSafe(status + filledFieldsNote(release.fields, applied, true)) + "\n");
    return 0;
}

#ifdef RELQUILL_CLI_PUBLISHING
// What `publish` needs of the release, the program folder and the secret store.
PublishHooks publishHooks(const Options& options) {
    PublishHooks hooks;
    hooks.load = [&options](const std::string& file, const std::string& templateName) {
        NamedValues named;
        const CliRelease release = load(options.root, file, &templateName, named);
        TemplateExpansion expansion(release, named, options.root);
        TemplateExpansion::Result expanded = expansion.expand();
        if (!expanded.templateProblem.empty())
            throw Failure{expanded.templateProblem};
        PublishedRelease published;
        published.title = expanded.title;
        published.post = expanded.postText;
        published.newTopicAddress = release.loaded().section.newTopicAddress;
        const ReleaseExtras extras = readReleaseExtras(pathFromUtf8(file));
        published.torrent = extras.torrentPath;
        published.topic = extras.topicAddress;
        return published;
    };
    hooks.recordTopic = [&options](const std::string& file, const std::string& topic) {
        const std::filesystem::path path = pathFromUtf8(file);
        recordReleaseTopic(options.root, sectionOf(options.root, readReleaseSection(path)), path, topic);
    };
    hooks.savedPassword = [&options](const std::string& user) {
        return readDesktopSecret(options.executableFolder, user).value_or(std::string());
    };
    return hooks;
}
#endif

int run(const Options& options) {
    const CliCall& call = options.call;
    const std::string& command = call.command->name;
    const std::vector<std::string>& words = call.operands;
    const std::filesystem::path& root = options.root;

    if (command == "sections") {
        if (!hasCatalogue(root))
            throw Failure{"нет каталога разделов: " + pathToUtf8(root / pathFromUtf8(kCatalogueFile))};
        for (const std::string& name : catalogueSections(root))
            write(options, name + "\n");
        return 0;
    }
    if (command == "templates") {
        const SectionRecord section = readSectionRecord(root, sectionOf(root, words[0]));
        for (const std::string& name : templateNamesIn(root / pathFromUtf8(section.templateFolder())))
            write(options, terminalSafe(name) + "\n"); // names of files from a shared section pack
        return 0;
    }
    if (command == "post" || command == "preview") {
        NamedValues named;
        const CliRelease release = load(root, words[0], &words[1], named);
        TemplateExpansion expansion(release, named, root);
        TemplateExpansion::Result expanded = expansion.expand();
        if (!expanded.templateProblem.empty())
            throw Failure{expanded.templateProblem};
        const std::string& post = expanded.postText;
        if (command == "post") {
            writeResult(options, post);
        } else {
            // The preview gets the post as the editor gives it back.
            BbcodeConverter converter(root);
            warnAbout(converter.tableProblem());
            writeResult(options, converter.convert(editorText(post)));
        }
        return 0;
    }
    if (command == "title") {
        NamedValues named;
        const CliRelease release = load(root, words[0], nullptr, named);
        TemplateExpansion expansion(release, named, root);
        writeResult(options, expansion.expand().title);
        return 0;
    }
    if (command == "fill")
        return fill(options, words[0], words[1]);
    if (command == "torrent")
        return runTorrentCommand(
            root, call, [&](const std::string& name) { return sectionOf(root, name); },
            [&] {
                return readDesktopSecret(options.executableFolder, kAnnounceSecretKey)
                    .value_or(std::string());
            });
    if (command == "shots")
        return runShotsCommand(call);
    if (command == "publish") {
#ifdef RELQUILL_CLI_PUBLISHING
        return runPublishCommand(root, call, publishHooks(options));
#else
        throw Failure{"эта сборка не публикует: она собрана без Qt"};
#endif
    }
    if (command == "new") {
        const std::vector<FieldAssignment> values = parseAssignments({words.begin() + 2, words.end()});
        makeRelease(root, sectionOf(root, words[0]), pathFromUtf8(words[1]), values);
        return 0;
    }
    if (command == "set") {
        const std::filesystem::path path = existingRelease(words[0]);
        const std::vector<FieldAssignment> values = parseAssignments({words.begin() + 1, words.end()});
        changeRelease(root, sectionOf(root, readReleaseSection(path)), path, values);
        return 0;
    }
    if (command == "bbcode") {
        const std::string post = readInput(options, words.empty() ? std::string("-") : words[0]);
        BbcodeConverter converter(options.root);
        warnAbout(converter.tableProblem());
        writeResult(options, converter.convert(post));
        return 0;
    }
    // check
    const std::string post = readInput(options, words.empty() ? std::string("-") : words[0]);
    std::string tableProblem;
    const BbcodeKnownTags tags =
        BbcodeKnownTags::fromTable(TagTable::load(tagTableFile(root), &tableProblem));
    warnAbout(tableProblem);
    const std::vector<BbcodeProblem> problems = checkBbcode(post, tags);
    for (const BbcodeProblem& problem : problems)
        write(options, std::to_string(problem.line) + ":" + std::to_string(problem.column) + ": " +
                           problem.message + "\n");
    return problems.empty() ? 0 : kFailed;
}

// What is wrong, then the usage of the command (or of the whole tool) on standard error.
int usageError(const CliUsageError& error) {
    std::cerr << "relquill-cli: " << relquill::terminalSafe(error.problem) << '\n'
              << (error.command ? commandUsage(*error.command) : shortToolUsage(cliCommands()));
    return kUsageError;
}

} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    Options options;
    try {
        options.call =
            parseCommandLine(relquill::cliCommands(), std::vector<std::string>(argv + 1, argv + argc));
    } catch (const relquill::CliUsageError& error) {
        return usageError(error);
    }
    const relquill::CliCall& call = options.call;
    if (call.has(relquill::kHelpOption)) {
        std::cout << (call.command ? relquill::commandUsage(*call.command) : relquill::cliHelp());
        return 0;
    }
    if (call.has(relquill::kVersionOption)) {
        std::cout << "relquill-cli " << relquill::build::kVersion << '\n';
        return 0;
    }
    options.cp1251 = call.has(relquill::kCp1251Option);
    options.executableFolder = programFolder(argv[0]);
    options.root = call.has(relquill::kRootOption)
                       ? relquill::pathFromUtf8(call.value(relquill::kRootOption))
                       // installed: the member's own data folder, as relquill uses it
                       : relquill::ProgramLayout::locate(options.executableFolder,
                                                         relquill::ProgramLayout::defaultDataHome())
                             .programFolder;
    try {
        const int status = run(options);
        std::fflush(stdout);
        return status;
    } catch (relquill::CliUsageError& error) {
        std::fflush(stdout);
        if (!error.command) // found while the command ran: its usage goes with it
            error.command = call.command;
        return usageError(error);
    } catch (const Failure& failure) {
        std::fflush(stdout);
        // Failures name files, some from shared folders.
        std::cerr << "relquill-cli: " << relquill::terminalSafe(failure.message) << '\n';
        return kFailed;
    }
}
