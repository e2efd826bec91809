// relquill-cli: the release generator and the preview conversion without a window, giving byte for
// byte what the windows give for the same release file, template and program folder.
#include "cli/cli_edit.h"
#include "cli/cli_failure.h"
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

constexpr const char* kUsage =
    "usage: relquill-cli [--root DIR] [--cp1251] COMMAND ...\n"
    "\n"
    "commands:\n"
    "  sections                      section names of the catalogue, one a line\n"
    "  templates SECTION             template names of a section\n"
    "  post FILE.rql TEMPLATE        the post text of a release with a template\n"
    "  title FILE.rql                the topic title of a release\n"
    "  preview FILE.rql TEMPLATE     the preview page of a release with a template\n"
    "  bbcode [FILE|-]               the preview page of a post text as it stands\n"
    "  check [FILE|-]                the BBCode problems of a post text, LINE:COLUMN: message\n"
    "                                one a line; status 1 when there is any\n"
    "  fill FILE.rql MEDIA           fills the release's Media= fields from a media file or folder\n"
    "  torrent PATH [-o FILE.torrent] [--announce URL|-] [--announce-file FILE]\n"
    "          [--section NAME] [--piece-size KIB] [--source TAG] [--hybrid] [--force]\n"
    "                                the private .torrent of a file or folder; --hybrid adds\n"
    "                                version 2 metadata, --force replaces FILE.torrent.\n"
    "                                The announce address holds your key, and an address\n"
    "                                given as URL is seen by every user of this computer\n"
    "                                (ps): give - to read it from standard input, or\n"
    "                                --announce-file with the address on its first line;\n"
    "                                without either, the address stored in relquill\n"
    "  shots MEDIA [--count N] [--out DIR] [--upload FILE.sxcu] [--force]\n"
    "                                N screenshots (default 6) of a video as PNG files in DIR\n"
    "                                (default: here), the files written one a line; with\n"
    "                                --upload, uploaded by the uploader file and their BBCode;\n"
    "                                --force replaces pictures of the same names\n"
    "  new SECTION FILE.rql [ID=VALUE ...]\n"
    "                                makes a release file of a section with the values given\n"
    "  set FILE.rql ID=VALUE ...     changes values of a release file, keeping the others\n"
    "  publish FILE.rql TEMPLATE [--torrent FILE.torrent] [--draft] [--again] [--user NAME]\n"
    "          [--password-stdin]\n"
    "                                logs in to the forum and publishes the release's topic (with\n"
    "                                its .torrent) as \"генерировать\" makes it; prints the topic's\n"
    "                                address. The password is the one saved by the log-in window, or\n"
    "                                one line of standard input. A release already published is\n"
    "                                refused without --again; --draft keeps a draft on the forum\n"
    "\n"
    "  A TEMPLATE may be named without its ending. Every result printed ends with a line break.\n"
    "\n"
    "  --root DIR    the program folder (default: the folder of this program, or when installed\n"
    "                the member's relquill data folder)\n"
    "  --cp1251      read and write windows-1251 instead of UTF-8\n"
    "  --help        this text\n"
    "  --version     the version\n";

constexpr int kFailed = 1;
constexpr int kUsageError = 2;

struct Options {
    std::filesystem::path root;
    std::filesystem::path executableFolder;
    bool cp1251 = false;
    std::vector<std::string> words; // the command and its arguments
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
    if (read.failure == ReadFailure::Missing)
        throw Failure{"no such file: " + name};
    if (!read.ok())
        throw Failure{readFailureMessage(name == "-" ? "-" : pathFromUtf8(name), read.failure)};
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
        throw Failure{"no section catalogue: " + pathToUtf8(root / pathFromUtf8(kCatalogueFile))};
    const std::vector<std::string> sections = catalogueSections(root);
    for (const std::string& section : sections) {
        if (equalsNoCase(section, name))
            return section;
    }
    throw Failure{withKnownNames("no such section: " + name, sections)};
}

// The release file loaded as the Release form loads it, with the template picked when one is named.
CliRelease load(const std::filesystem::path& root, const std::string& file, const std::string* templateName,
                const NamedValues& named) {
    const std::filesystem::path path = pathFromUtf8(file);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw Failure{"no such file: " + file};
    sectionOf(root, readReleaseSection(path));
    CliRelease release(loadReleaseFileAsForm(root, path), named);
    if (templateName) {
        release.setTemplate(templateNamed(release.loaded().templateNames, *templateName));
    }
    return release;
}

// Fills every field with Media= from a media file or folder, as a drop onto the Release form does
// when filled fields may be replaced, and saves the release file in place.
int fill(const Options& options, const std::string& file, const std::string& media) {
    const std::filesystem::path path = pathFromUtf8(file);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw Failure{"no such file: " + file};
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
    for (const MediaFill& filled : fills)
        release.values[filled.field] = filled.value;
    std::vector<std::pair<std::string, std::string>> values;
    for (std::size_t i = 0; i < release.identifiers.size(); ++i)
        values.emplace_back(release.identifiers[i], release.values[i]);
    const ReleaseWrite written = writeRelease(path, release.section.name, values, readReleaseExtras(path));
    if (!written.problem.empty())
        throw Failure{"not saved: " + file + ": " + written.problem};
    if (!written)
        throw Failure{"cannot write: " + file};
    write(options, terminalSafe(status) + "\n"); // names the media file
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
    const std::vector<std::string>& words = options.words;
    if (words.empty())
        return kUsageError;
    const std::string& command = words[0];
    const std::size_t arguments = words.size() - 1;
    const std::filesystem::path& root = options.root;

    if (command == "sections" && arguments == 0) {
        if (!hasCatalogue(root))
            throw Failure{"no section catalogue: " + pathToUtf8(root / pathFromUtf8(kCatalogueFile))};
        for (const std::string& name : catalogueSections(root))
            write(options, name + "\n");
        return 0;
    }
    if (command == "templates" && arguments == 1) {
        const SectionRecord section = readSectionRecord(root, sectionOf(root, words[1]));
        for (const std::string& name : templateNamesIn(root / pathFromUtf8(section.templateFolder())))
            write(options, terminalSafe(name) + "\n"); // names of files from a shared section pack
        return 0;
    }
    if ((command == "post" || command == "preview") && arguments == 2) {
        NamedValues named;
        const CliRelease release = load(root, words[1], &words[2], named);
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
    if (command == "title" && arguments == 1) {
        NamedValues named;
        const CliRelease release = load(root, words[1], nullptr, named);
        TemplateExpansion expansion(release, named, root);
        writeResult(options, expansion.expand().title);
        return 0;
    }
    if (command == "fill" && arguments == 2)
        return fill(options, words[1], words[2]);
    if (command == "torrent")
        return runTorrentCommand(
            root, {words.begin() + 1, words.end()},
            [&](const std::string& name) { return sectionOf(root, name); },
            [&] {
                return readDesktopSecret(options.executableFolder, kAnnounceSecretKey)
                    .value_or(std::string());
            });
    if (command == "shots")
        return runShotsCommand({words.begin() + 1, words.end()});
#ifdef RELQUILL_CLI_PUBLISHING
    if (command == "publish")
        return runPublishCommand(root, {words.begin() + 1, words.end()}, publishHooks(options));
#endif
    if (command == "new" && arguments >= 2) {
        const std::vector<FieldAssignment> values = parseAssignments({words.begin() + 3, words.end()});
        makeRelease(root, sectionOf(root, words[1]), pathFromUtf8(words[2]), values);
        return 0;
    }
    if (command == "set" && arguments >= 2) {
        const std::filesystem::path path = pathFromUtf8(words[1]);
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error))
            throw Failure{"no such file: " + words[1]};
        const std::vector<FieldAssignment> values = parseAssignments({words.begin() + 2, words.end()});
        changeRelease(root, sectionOf(root, readReleaseSection(path)), path, values);
        return 0;
    }
    if (command == "bbcode" && arguments <= 1) {
        const std::string post = readInput(options, arguments == 1 ? words[1] : std::string("-"));
        BbcodeConverter converter(options.root);
        warnAbout(converter.tableProblem());
        writeResult(options, converter.convert(post));
        return 0;
    }
    if (command == "check" && arguments <= 1) {
        const std::string post = readInput(options, arguments == 1 ? words[1] : std::string("-"));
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
    return kUsageError;
}

} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    Options options;
    bool rootGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!options.words.empty() && (options.words[0] == "torrent" || options.words[0] == "shots" ||
                                       options.words[0] == "publish")) { // the command's own options
            options.words.emplace_back(arg);
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--version") {
            std::cout << "relquill-cli " << relquill::build::kVersion << '\n';
            return 0;
        }
        if (arg == "--root") {
            if (i + 1 >= argc) {
                std::cerr << kUsage;
                return kUsageError;
            }
            options.root = relquill::pathFromUtf8(argv[++i]);
            rootGiven = true;
        } else if (arg == "--cp1251") {
            options.cp1251 = true;
        } else if (arg.size() > 1 && arg.starts_with("--")) {
            std::cerr << "unknown option: " << arg << '\n' << kUsage;
            return kUsageError;
        } else {
            options.words.emplace_back(arg);
        }
    }
    options.executableFolder = programFolder(argv[0]);
    if (!rootGiven) // installed: the member's own data folder, as relquill uses it
        options.root = relquill::ProgramLayout::locate(programFolder(argv[0]),
                                                       relquill::ProgramLayout::defaultDataHome())
                           .programFolder;
    try {
        const int status = run(options);
        if (status == kUsageError)
            std::cerr << kUsage;
        std::fflush(stdout);
        return status;
    } catch (const Failure& failure) {
        std::fflush(stdout);
        // Failures name files, some from shared folders.
        std::cerr << "relquill-cli: " << relquill::terminalSafe(failure.message) << '\n';
        return kFailed;
    }
}
