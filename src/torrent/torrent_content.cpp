/*
 * Collects what a torrent made from a file or folder would contain: the files with sizes and
 * times, the entries left out, and the sparse files. findTorrentContent classifies the given path
 * and hands it to Walk, whose folder, entry and file methods call one another down the tree and
 * fill one shared TorrentContent. A problem is written to content.error and a false return unwinds
 * the walk, so the first problem is the one reported. Checks on the whole and the sorting follow
 * the walk. The leave-out patterns come from the configuration or a built-in list.
 */
#include "torrent/torrent_content.h"

#include "core/file_io.h"
#include "core/ini_file.h"
#include "core/text.h"
#include "core/text_safety.h"

#include <algorithm>
#include <system_error>

#include <fnmatch.h>

namespace relquill {

namespace {

namespace fs = std::filesystem;

TorrentFailure failureAt(TorrentFailure::Cause cause, const fs::path& path) {
    TorrentFailure failure;
    failure.cause = cause;
    failure.path = pathToUtf8(path);
    return failure;
}

TorrentFailure systemFailure(const fs::path& path, const std::error_code& error) {
    TorrentFailure failure = failureAt(TorrentFailure::Cause::System, path);
    failure.code = error;
    return failure;
}

// Torrent order: path by path, each compared folder by folder in byte order.
bool torrentOrder(const ContentFile& a, const ContentFile& b) {
    // Comparing by component differs from comparing whole strings: a/b sorts before a-b here
    // because a is shorter than a-b, although the character - comes before / in byte order.
    return std::lexicographical_compare(
        a.file.begin(), a.file.end(), b.file.begin(), b.file.end(),
        [](const fs::path& x, const fs::path& y) { return pathToUtf8(x) < pathToUtf8(y); });
}

// A name (or path of names) that cannot go into the torrent; none when it can.
TorrentFailure nameFailure(std::string_view path) {
    TorrentFailure failure;
    failure.detail = torrentNameProblem(path);
    if (!failure.detail.empty()) {
        failure.cause = TorrentFailure::Cause::BadName;
        failure.path = path;
    }
    return failure;
}

// One walk through a tree. The references must outlive it, and the entry count runs across all
// folders, so the limit holds for the whole tree.
struct Walk {
    const std::vector<std::string>& leaveOut;
    TorrentContent& content;
    std::size_t entryLimit;
    std::size_t entries = 0;

    // False when the walk must stop (content.error says why).
    bool folder(const fs::path& dir, const std::string& relative) {
        std::error_code error;
        fs::directory_iterator it(dir, error);
        if (error) {
            content.error = systemFailure(dir, error);
            return false;
        }
        for (; it != fs::directory_iterator(); it.increment(error)) {
            // Counted before filtering, so entries that are left out use up the limit too.
            if (++entries > entryLimit) {
                content.error.cause = TorrentFailure::Cause::TooManyEntries;
                content.error.path = content.name;
                content.error.count = entryLimit;
                return false;
            }
            if (!entry(*it, relative))
                return false;
        }
        // A failed increment turns the iterator into the end iterator, so the loop stops as if the
        // folder were finished; this test tells the two apart.
        if (error) {
            content.error = systemFailure(dir, error);
            return false;
        }
        return true;
    }

    bool entry(const fs::directory_entry& entry, const std::string& relative) {
        const std::string name = pathToUtf8(entry.path().filename());
        const std::string path = relative.empty() ? name : relative + "/" + name;
        std::error_code error;
        // Looks at the link itself, not its target. Links are then left out before the folder
        // test, so the walk cannot follow one in a circle.
        const fs::file_status status = entry.symlink_status(error);
        if (error) {
            content.error = systemFailure(entry.path(), error);
            return false;
        }
        if (fs::is_symlink(status)) {
            content.leftOut.push_back({path, LeftOut::Reason::SymbolicLink});
            return true;
        }
        // Tested on the bare name and before the folder test, so a matching folder is left out
        // with all it contains.
        if (matchesLeaveOut(name, leaveOut)) {
            content.leftOut.push_back({path, LeftOut::Reason::Junk});
            return true;
        }
        if (fs::is_directory(status))
            return folder(entry.path(), path);
        if (!fs::is_regular_file(status)) {
            content.leftOut.push_back({path, LeftOut::Reason::NotAFile});
            return true;
        }
        return file(entry.path(), path);
    }

    bool file(const fs::path& file, const std::string& path) {
        std::error_code error;
        const std::uint64_t size = fs::file_size(file, error);
        // The time is asked for only if the size was read, since a successful second call would
        // clear the first error.
        const fs::file_time_type modified = error ? fs::file_time_type{} : fs::last_write_time(file, error);
        if (error) {
            content.error = systemFailure(file, error);
            return false;
        }
        content.error = nameFailure(path);
        if (!content.error.empty())
            return false;
        // Noted as sparse when under half is allocated and the gap is large enough: for 100 MiB
        // with 40 allocated, the 60 missing are compared with kSparseNoticeBytes. The first test
        // also keeps the subtraction from wrapping. An unknown allocation is not noted.
        const std::optional<std::uint64_t> allocated = allocatedBytes(file);
        if (allocated && *allocated < size / 2 && size - *allocated >= kSparseNoticeBytes)
            content.sparse.push_back({path.empty() ? content.name : path, size, *allocated});
        content.files.push_back({file, path, size, modified});
        content.totalSize += size;
        return true;
    }
};

// The holes of sparse files beyond the limit, naming the file with the most.
TorrentFailure sparseFailure(const std::vector<SparseFile>& sparse) {
    std::uint64_t holes = 0;
    const SparseFile* largest = nullptr;
    for (const SparseFile& file : sparse) {
        // Cannot wrap below zero, because Walk::file records a file here only when less than half
        // its size is allocated.
        holes += file.size - file.allocated;
        if (!largest || file.size - file.allocated > largest->size - largest->allocated)
            largest = &file;
    }
    TorrentFailure failure;
    // A list without entries has no holes and returns here, so largest is set below.
    if (holes <= kSparseHoleLimit)
        return failure;
    failure.cause = TorrentFailure::Cause::Sparse;
    failure.path = largest->path;
    failure.size = largest->size;
    failure.allocated = largest->allocated;
    // The number of sparse files besides the one named.
    failure.count = sparse.size() - 1;
    return failure;
}

} // namespace

std::string torrentNameProblem(std::string_view name) {
    if (!isValidUtf8(name))
        return "имя не в UTF-8";
    // Tested ahead of the control characters, so a line break gets its own wording.
    if (name.find_first_of("\r\n") != std::string_view::npos)
        return "в имени перевод строки";
    if (terminalSafe(name) != name) // what a terminal would need escaped: a control character
        return "в имени управляющий символ";
    return {};
}

bool matchesLeaveOut(std::string_view name, const std::vector<std::string>& patterns) {
    // fnmatch needs a terminated string, which a string_view does not promise.
    const std::string file(name);
    return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
        // A backslash is a character of a name here, not an escape.
        return ::fnmatch(pattern.c_str(), file.c_str(), FNM_NOESCAPE | FNM_CASEFOLD) == 0;
    });
}

std::vector<std::string> configuredLeaveOut(const std::filesystem::path& configFile) {
    // A key that is present but empty yields no patterns, so nothing is left out as junk; the
    // default list applies only when the key is missing.
    return ini::hasKey(configFile, "torrent", "leaveout")
               ? leaveOutPatterns(ini::readString(configFile, "torrent", "leaveout"))
               : kDefaultLeaveOut;
}

std::vector<std::string> leaveOutPatterns(std::string_view setting) {
    std::vector<std::string> patterns;
    while (!setting.empty()) {
        // find() gives npos when no semicolon remains; min() turns that into the rest of the text,
        // and below keeps remove_prefix within bounds. "*.tmp; ;*.bak" yields two patterns, the
        // blank one being dropped.
        const std::size_t end = std::min(setting.find(';'), setting.size());
        std::string_view pattern = setting.substr(0, end);
        setting.remove_prefix(std::min(end + 1, setting.size()));
        pattern = trimBlanks(pattern);
        if (!pattern.empty())
            patterns.emplace_back(pattern);
    }
    return patterns;
}

TorrentContent findTorrentContent(const fs::path& given, const std::vector<std::string>& leaveOut,
                                  std::size_t entryLimit) {
    TorrentContent content;
    std::error_code error;
    const fs::path path = fs::absolute(given, error).lexically_normal();
    // A path such as "." normalizes to one ending in a slash, with no file name; its parent is the
    // same folder without the slash, which supplies the torrent's name. The work is on the text
    // alone, so a link given here is still seen as a link below.
    const fs::path named = path.has_filename() ? path : path.parent_path();
    content.name = pathToUtf8(named.filename());
    const fs::file_status status = fs::symlink_status(named, error);
    // Comes before the general error test, because a missing path can set the error code as well.
    if (status.type() == fs::file_type::not_found) {
        content.error = failureAt(TorrentFailure::Cause::NoSuchPath, given);
        return content;
    }
    if (error) {
        content.error = systemFailure(given, error);
        return content;
    }
    Walk walk{leaveOut, content, entryLimit};
    const TorrentFailure badName = nameFailure(content.name);
    if (fs::is_symlink(status)) {
        content.error = failureAt(TorrentFailure::Cause::Link, given);
    } else if (!badName.empty()) {
        content.error = badName;
    } else if (fs::is_regular_file(status)) {
        content.singleFile = true;
        content.base = named.parent_path();
        walk.file(named, "");
    } else if (fs::is_directory(status)) {
        content.base = named;
        // If the walk failed, its own error stands; an empty list after a complete walk means the
        // folder held nothing that could be shared.
        if (walk.folder(named, "") && content.files.empty())
            content.error = failureAt(TorrentFailure::Cause::NothingToShare, given);
    } else {
        content.error = failureAt(TorrentFailure::Cause::NotFileOrFolder, given);
    }
    // Files were found but hold no bytes between them, which would leave no piece to hash.
    if (content.error.empty() && content.totalSize == 0)
        content.error = failureAt(TorrentFailure::Cause::AllEmpty, given);
    if (content.error.empty())
        content.error = sparseFailure(content.sparse);
    // Directory iteration has no fixed order; sorting makes the same files give the same sequence,
    // and with it the same pieces. It runs after an error too, on whatever was gathered.
    std::sort(content.files.begin(), content.files.end(), torrentOrder);
    std::sort(content.sparse.begin(), content.sparse.end(),
              [](const SparseFile& a, const SparseFile& b) { return a.path < b.path; });
    return content;
}

std::string leftOutReasonText(LeftOut::Reason reason) {
    switch (reason) {
    case LeftOut::Reason::SymbolicLink:
        return "символьная ссылка";
    case LeftOut::Reason::Junk:
        return "служебный файл";
    case LeftOut::Reason::NotAFile:
        return "не обычный файл";
    }
    // Reached only for a value outside the enumerators; with no default label, compilers can warn
    // when a new reason is not handled.
    return {};
}

} // namespace relquill
