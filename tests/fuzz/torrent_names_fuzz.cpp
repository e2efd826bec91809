// Names of the files a member shares, as a hostile folder holds them: the check that keeps a name out
// of a torrent, the escape that prints it on a terminal, the leave-out patterns, and the walk of a
// folder of such files. The first part is a name on its own, the second a leave-out setting, the
// others files of a folder ("Sub/name" in a subfolder).

#include "core/cp1251.h"
#include "core/text_safety.h"
#include "fuzz_support.h"
#include "torrent/torrent_content.h"

#include <algorithm>

using namespace relquill;
namespace fs = std::filesystem;

namespace {

// Nothing a terminal would act on: valid UTF-8 without C0, DEL or C1 controls.
bool terminalClean(std::string_view text) {
    if (!isValidUtf8(text))
        return false;
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = decodeUtf8(text, pos);
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
            return false;
    }
    return true;
}

void checkName(std::string_view name) {
    const std::string shown = terminalSafe(name);
    RELQUILL_FUZZ_CHECK(terminalClean(shown));
    RELQUILL_FUZZ_CHECK(terminalSafe(shown) == shown);
    RELQUILL_FUZZ_CHECK(shown.size() <= 6 * name.size());
    RELQUILL_FUZZ_CHECK(torrentNameProblem(name).empty() == (shown == name));
    // A name is its own pattern: '*' and '?' stand for themselves too (a "[…]" is a set of characters).
    if (name.find('[') == std::string_view::npos)
        RELQUILL_FUZZ_CHECK(matchesLeaveOut(name, {std::string(name)}));
}

// A file name the file system can hold: no '/', no zero byte, not "." or "..", not too long.
std::string storable(std::string_view name) {
    std::string fixed(name.substr(0, 200));
    std::replace(fixed.begin(), fixed.end(), '/', '_');
    std::replace(fixed.begin(), fixed.end(), '\0', '_');
    // "Sub" is the subfolder's name.
    return fixed == "." || fixed == ".." || fixed == "Sub" ? fixed + "_" : fixed;
}

// The walk's files live in memory where the system has a folder for that (six times the inputs a
// second of a disk), else in the usual scratch folder. Removed at exit.
struct WalkFolder {
    fs::path path;
    bool own = false;
    WalkFolder() {
        std::error_code error;
        std::string name = "/dev/shm/relquill-fuzz-XXXXXX";
        own = fs::is_directory("/dev/shm", error) && ::mkdtemp(name.data());
        path = (own ? fs::path(name) : fuzz::scratch()) / "Раздача";
    }
    ~WalkFolder() {
        std::error_code ignored;
        if (own)
            fs::remove_all(path.parent_path(), ignored);
    }
    WalkFolder(const WalkFolder&) = delete;
    WalkFolder& operator=(const WalkFolder&) = delete;
};

void checkWalk(const std::vector<std::string_view>& parts, const std::vector<std::string>& leaveOut) {
    static const WalkFolder walkFolder;
    const fs::path& folder = walkFolder.path;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    for (std::size_t i = 2; i < parts.size(); ++i) {
        std::string_view name = parts[i];
        fs::path file = folder;
        if (name.starts_with("Sub/")) { // a subfolder, so paths of names are checked too
            file /= "Sub";
            name.remove_prefix(4);
        }
        if (name.empty())
            continue;
        fuzz::writeFile(file / storable(name), name);
    }
    const TorrentContent content = findTorrentContent(folder, leaveOut, 8);
    RELQUILL_FUZZ_CHECK(terminalClean(torrentFailureText(content.error)));
    if (!content.error.empty())
        return;
    std::uint64_t total = 0;
    for (const ContentFile& file : content.files) {
        RELQUILL_FUZZ_CHECK(torrentNameProblem(file.path).empty());
        total += file.size;
    }
    RELQUILL_FUZZ_CHECK(total == content.totalSize && total > 0);
    RELQUILL_FUZZ_CHECK(content.files.size() + content.leftOut.size() <= 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> parts = fuzz::splitParts(fuzz::asText(data, size), 12);
    checkName(parts[0]);
    const std::vector<std::string> leaveOut =
        parts.size() > 1 ? leaveOutPatterns(parts[1]) : kDefaultLeaveOut;
    for (const std::string& pattern : leaveOut)
        checkName(pattern);
    if (parts.size() > 2)
        checkWalk(parts, leaveOut);
    return 0;
}
