#include "cli/cli_torrent.h"

#include "core/file_io.h"
#include "core/text.h"
#include "core/text_safety.h"
#include "generator/section_catalogue.h"
#include "media/media_format.h"
#include "torrent/announce_address.h"
#include "torrent/piece_size.h"
#include "torrent/torrent_content.h"
#include "torrent/torrent_maker.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace relquill {

namespace {

constexpr int kFailed = 1;
constexpr int kUsageError = 2;

struct TorrentArguments {
    std::string path;
    std::string output;
    std::string announce;
    std::string announceFile;
    std::string section;
    std::string pieceKib;
    std::string source;
    bool hybrid = false;
    bool force = false;
};

std::optional<TorrentArguments> parse(const std::vector<std::string>& words) {
    TorrentArguments parsed;
    const std::vector<std::pair<const char*, std::string*>> valued{{"-o", &parsed.output},
                                                                   {"--announce", &parsed.announce},
                                                                   {"--announce-file", &parsed.announceFile},
                                                                   {"--section", &parsed.section},
                                                                   {"--piece-size", &parsed.pieceKib},
                                                                   {"--source", &parsed.source}};
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        bool known = false;
        for (const auto& [name, value] : valued) {
            if (word == name) {
                if (i + 1 >= words.size())
                    return std::nullopt;
                *value = words[++i];
                known = true;
            }
        }
        if (known)
            continue;
        if (word == "--hybrid")
            parsed.hybrid = true;
        else if (word == "--force")
            parsed.force = true;
        else if (word.starts_with("-") || !parsed.path.empty())
            return std::nullopt;
        else
            parsed.path = word;
    }
    if (parsed.path.empty() || (!parsed.announce.empty() && !parsed.announceFile.empty()))
        return std::nullopt;
    return parsed;
}

bool isTerminal(std::FILE* stream) {
#ifdef _WIN32
    return _isatty(_fileno(stream));
#else
    return ::isatty(::fileno(stream));
#endif
}

// "  42 %  812.5 MiB/s  0:03 left" on one line that keeps being rewritten.
TorrentProgress terminalProgress() {
    const auto start = std::chrono::steady_clock::now();
    return [start](std::uint64_t done, std::uint64_t total) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double speed = seconds > 0 ? static_cast<double>(done) / seconds : 0;
        const long left = speed > 0 ? static_cast<long>(static_cast<double>(total - done) / speed) : 0;
        std::fprintf(stderr, "\r%3d %%  %7.1f MiB/s  %ld:%02ld left ",
                     total ? static_cast<int>(done * 100 / total) : 100, speed / (1024.0 * 1024.0), left / 60,
                     left % 60);
        if (done == total)
            std::fputc('\n', stderr);
    };
}

// Messages name files of shared folders: printed as a terminal can show them.
int failed(const std::string& message) {
    std::cerr << "relquill-cli: " << terminalSafe(message) << '\n';
    return kFailed;
}

// The first line of what was read, without the line break and the blanks around it.
std::string firstLine(std::string_view text) {
    return std::string(trimBlanks(text.substr(0, std::min(text.find_first_of("\r\n"), text.size()))));
}

constexpr std::size_t kLongestAnnounceSource = 64 * 1024;

// The announce address as given: in the arguments, which every user of the computer can read in the
// list of processes, on standard input ("--announce -"), or in a file (--announce-file). Nothing when
// it cannot be read; `problem` then says why (never repeating the address).
std::optional<std::string> givenAnnounce(const TorrentArguments& given, std::string& problem) {
    if (given.announce == "-") {
        if (isTerminal(stdin))
            std::cerr << "адрес анонса: " << std::flush;
        std::string line;
        for (char c; line.size() < kLongestAnnounceSource && std::cin.get(c) && c != '\n';)
            line += c;
        line = firstLine(line);
        if (line.empty())
            problem = "на стандартном входе нет адреса анонса";
        return line.empty() ? std::nullopt : std::optional(line);
    }
    if (given.announceFile.empty())
        return given.announce;
    const std::filesystem::path file = pathFromUtf8(given.announceFile);
    const FileRead read = readFile(file, kLongestAnnounceSource);
    if (!read.ok()) {
        problem = readFailureMessage(file, read.failure);
        return std::nullopt;
    }
    const std::string line = firstLine(read.bytes);
    if (line.empty())
        problem = "в файле " + given.announceFile + " нет адреса анонса";
    return line.empty() ? std::nullopt : std::optional(line);
}

} // namespace

int runTorrentCommand(const std::filesystem::path& root, const std::vector<std::string>& arguments,
                      const std::function<std::string(const std::string&)>& sectionOf,
                      const std::function<std::string()>& storedAnnounce) {
    const std::optional<TorrentArguments> given = parse(arguments);
    if (!given)
        return kUsageError;
    std::string problem;
    const std::optional<std::string> givenAddress = givenAnnounce(*given, problem);
    if (!givenAddress)
        return failed(problem);
    // The announce address carries the member's key: no message ever repeats it.
    if (!givenAddress->empty() && !isAnnounceAddress(*givenAddress))
        return failed("the announce address must be an http://, https:// or udp:// address");

    const PieceLimits limits =
        given->section.empty()
            ? PieceLimits{}
            : sectionPieceLimits(root / pathFromUtf8(kCatalogueFile), sectionOf(given->section));
    std::uint64_t memberPiece = 0;
    if (!given->pieceKib.empty()) {
        const bool digits = given->pieceKib.size() < 9 &&
                            given->pieceKib.find_first_not_of("0123456789") == std::string::npos;
        memberPiece = digits ? std::stoull(given->pieceKib) * kKiB : 0;
        if (!isValidPieceSize(memberPiece))
            return failed("piece size " + given->pieceKib + " KiB: not a power of two from 16 to 262144 KiB");
        if (!given->section.empty() && (memberPiece < limits.min || memberPiece > limits.max))
            return failed("piece size " + given->pieceKib + " KiB: the section allows " +
                          std::to_string(limits.min / kKiB) + " to " + std::to_string(limits.max / kKiB) +
                          " KiB");
    }

    const TorrentContent content =
        findTorrentContent(pathFromUtf8(given->path), configuredLeaveOut(root / "config.ini"));
    if (!content.error.empty())
        return failed(torrentFailureText(content.error));
    const std::filesystem::path output =
        pathFromUtf8(given->output.empty() ? content.name + ".torrent" : given->output);
    std::error_code error;
    if (std::filesystem::is_directory(output, error))
        return failed(pathToUtf8(output) + ": is a folder");
    if (!given->force && std::filesystem::exists(std::filesystem::symlink_status(output, error)))
        return failed(pathToUtf8(output) + ": exists already (--force replaces it)");
    for (const LeftOut& left : content.leftOut)
        std::cerr << "left out: " << terminalSafe(left.path) << " (" << leftOutReasonText(left.reason)
                  << ")\n";
    // Said before the hashing reads all those zeros.
    for (const SparseFile& sparse : content.sparse)
        std::cerr << "разреженный файл: " << terminalSafe(sparse.path) << " — хешируется "
                  << formatMediaSize(sparse.size) << ", на диске " << formatMediaSize(sparse.allocated)
                  << '\n';
    const std::string announce = givenAddress->empty() ? storedAnnounce() : *givenAddress;
    if (!isAnnounceAddress(announce)) {
        if (!announce.empty())
            return failed("the announce address in the secret store is not an http://, https:// or udp:// "
                          "address: type it again in relquill's torrent settings");
        std::cerr << "no announce address given or stored: the torrent has none\n";
    }

    TorrentOptions options;
    options.pieceSize = memberPiece ? memberPiece : choosePieceSize(content.totalSize, limits);
    options.announce = announce;
    options.source = given->source;
    options.hybrid = given->hybrid;
    const MadeTorrent made =
        makeTorrent(content, options, isTerminal(stderr) ? terminalProgress() : TorrentProgress{});
    if (!made.error.empty())
        return failed(torrentFailureText(made.error));
    if (std::string why; !writeFileAtomically(output, made.bytes, &why))
        return failed(pathToUtf8(output) + ": не удалось записать (" + why + ")");
    std::cout << made.infoHash << "  " << terminalSafe(pathToUtf8(output)) << '\n';
    return 0;
}

} // namespace relquill
