/*
 * Turns a file or folder into a .torrent, with the cheap checks first, so that a wrong option,
 * address or output name is refused before any hashing. The options and the announce address are
 * checked first, then the section's piece limits, the content found on disk and the output path.
 * The secret store is asked only after these have passed, and only if no address was given. The
 * finished bytes are held in memory and written at the very end.
 */
#include "cli/cli_torrent.h"

#include "cli/cli_failure.h"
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

bool isTerminal(std::FILE* stream) {
#ifdef _WIN32
    return _isatty(_fileno(stream));
#else
    return ::isatty(::fileno(stream));
#endif
}

// "  42 %  812.5 МиБ/с  осталось 0:03" on one line that keeps being rewritten.
TorrentProgress terminalProgress() {
    // Copied into the callback, so the speed shown is the average since this call, not that of the
    // last moments.
    const auto start = std::chrono::steady_clock::now();
    return [start](std::uint64_t done, std::uint64_t total) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double speed = seconds > 0 ? static_cast<double>(done) / seconds : 0;
        // For example, 300 of 1000 MiB after 2 seconds is 150 MiB/s; the other 700 need 4.67
        // seconds, cut to 4 and shown as 0:04 beside 30 %. While nothing is done the speed is 0,
        // and the guard avoids dividing by it.
        const long left = speed > 0 ? static_cast<long>(static_cast<double>(total - done) / speed) : 0;
        std::fprintf(stderr, "\r%3d %%  %7.1f МиБ/с  осталось %ld:%02ld ",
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
    // Without a line break find_first_of gives npos, which min turns into the whole length. Text
    // that begins with a line break gives an empty line, even if an address follows.
    return std::string(trimBlanks(text.substr(0, std::min(text.find_first_of("\r\n"), text.size()))));
}

constexpr std::size_t kLongestAnnounceSource = 64 * 1024;

// The announce address as given: in the arguments, which every user of the computer can read in the
// list of processes, on standard input ("--announce -"), or in a file (--announce-file). Nothing when
// it cannot be read; `problem` then says why (never repeating the address).
std::optional<std::string> givenAnnounce(const CliCall& given, std::string& problem) {
    const std::string announce = given.value("--announce");
    const std::string announceFile = given.value("--announce-file");
    if (announce == "-") {
        if (isTerminal(stdin))
            std::cerr << "адрес анонса: " << std::flush;
        std::string line;
        // Read one character at a time, so that input without a line break stops at the limit
        // instead of filling memory.
        for (char c; line.size() < kLongestAnnounceSource && std::cin.get(c) && c != '\n';)
            line += c;
        line = firstLine(line);
        if (line.empty())
            problem = "на стандартном входе нет адреса анонса";
        return line.empty() ? std::nullopt : std::optional(line);
    }
    // An empty string here means that no address was given, and the caller turns to the stored
    // one; nullopt is kept for a source that was named but gave nothing.
    if (announceFile.empty())
        return announce;
    const std::filesystem::path file = pathFromUtf8(announceFile);
    const FileRead read = readFile(file, kLongestAnnounceSource);
    if (!read.ok()) {
        problem = readProblem(announceFile, read.failure);
        return std::nullopt;
    }
    const std::string line = firstLine(read.bytes);
    if (line.empty())
        problem = "в файле " + announceFile + " нет адреса анонса";
    return line.empty() ? std::nullopt : std::optional(line);
}

// --piece-size as given: a number of KiB that is a piece size.
std::uint64_t givenPieceSize(const std::string& kib) {
    // With at most eight digits stoull cannot throw and the product stays far below 64 bits: "16"
    // gives 16384. Anything else becomes 0 and is left to the check that follows.
    const bool digits =
        !kib.empty() && kib.size() < 9 && kib.find_first_not_of("0123456789") == std::string::npos;
    const std::uint64_t size = digits ? std::stoull(kib) * kKiB : 0;
    if (!isValidPieceSize(size))
        throw CliUsageError{"--piece-size " + kib + ": нужна степень двойки от 16 до 262144 (КиБ)"};
    return size;
}

} // namespace

int runTorrentCommand(const std::filesystem::path& root, const CliCall& given,
                      const std::function<std::string(const std::string&)>& sectionOf,
                      const std::function<std::string()>& storedAnnounce) {
    if (given.has("--announce") && given.has("--announce-file"))
        throw CliUsageError{"--announce и --announce-file вместе: адрес анонса нужен один"};
    const std::string section = given.value("--section");
    // 0 stands for no size given; choosePieceSize then decides further down.
    const std::uint64_t memberPiece =
        given.has("--piece-size") ? givenPieceSize(given.value("--piece-size")) : 0;
    std::string problem;
    const std::optional<std::string> givenAddress = givenAnnounce(given, problem);
    if (!givenAddress)
        return failed(problem);
    // The announce address carries the member's key: no message ever repeats it.
    if (!givenAddress->empty() && !isAnnounceAddress(*givenAddress))
        return failed("адрес анонса должен начинаться с http://, https:// или udp://");

    const PieceLimits limits =
        section.empty() ? PieceLimits{}
                        : sectionPieceLimits(root / pathFromUtf8(kCatalogueFile), sectionOf(section));
    // Both bounds are themselves allowed. Without a section the given size is not held to any
    // limits here.
    if (memberPiece && !section.empty() && (memberPiece < limits.min || memberPiece > limits.max))
        return failed("размер куска " + given.value("--piece-size") + " КиБ: раздел допускает от " +
                      std::to_string(limits.min / kKiB) + " до " + std::to_string(limits.max / kKiB) +
                      " КиБ");

    const TorrentContent content =
        findTorrentContent(pathFromUtf8(given.operands[0]), configuredLeaveOut(root / "config.ini"));
    if (!content.error.empty())
        return failed(torrentFailureText(content.error));
    const std::filesystem::path output = pathFromUtf8(given.value("-o", content.name + ".torrent"));
    std::error_code error;
    // This refusal holds with --force too.
    if (std::filesystem::is_directory(output, error))
        return failed(pathToUtf8(output) + ": это папка");
    // symlink_status looks at the link itself, so a link whose target is gone also counts as a
    // file already there.
    if (!given.has("--force") && std::filesystem::exists(std::filesystem::symlink_status(output, error)))
        return failed("файл " + pathToUtf8(output) + " уже есть (--force заменяет его)");
    for (const LeftOut& left : content.leftOut)
        std::cerr << "пропущен: " << terminalSafe(left.path) << " (" << leftOutReasonText(left.reason)
                  << ")\n";
    // Said before the hashing reads all those zeros.
    for (const SparseFile& sparse : content.sparse)
        std::cerr << "разреженный файл: " << terminalSafe(sparse.path) << " — хешируется "
                  << formatMediaSize(sparse.size) << ", на диске " << formatMediaSize(sparse.allocated)
                  << '\n';
    // A given address has already passed its check, so a failure below concerns the stored one:
    // unusable text stops the run, while an empty one only gives a warning.
    const std::string announce = givenAddress->empty() ? storedAnnounce() : *givenAddress;
    if (!isAnnounceAddress(announce)) {
        if (!announce.empty())
            return failed("сохранённый адрес анонса не начинается с http://, https:// или udp://: введите "
                          "его снова в «настройки торрента…» relquill");
        std::cerr << "адрес анонса не дан и не сохранён: торрент будет без него\n";
    }

    TorrentOptions options;
    options.pieceSize = memberPiece ? memberPiece : choosePieceSize(content.totalSize, limits);
    options.announce = announce;
    options.source = given.value("--source");
    options.hybrid = given.has("--hybrid");
    // When standard error is no terminal the callback is empty, so a redirected log is not filled
    // with rewritten progress lines.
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
