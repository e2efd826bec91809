/*
 * Decides which file to read when a file or folder is dropped. A regular file is taken as it is if
 * it has any bytes; a folder is walked with its subfolders, adding up file sizes and picking the
 * largest playable file. The outcome is returned in a MediaSource, whose failure says why there is
 * no file to read. The walk is bounded by an entry limit and can be stopped through a shared flag.
 */
#include "media/media_source.h"

#include "core/case_fold.h"
#include "core/file_io.h"

#include <algorithm>
#include <array>
#include <system_error>

namespace relquill {

namespace {

// Lower case and without the dot. The count must match the entries: too small does not compile,
// too large adds empty strings.
constexpr std::array<std::string_view, 39> kPlayable = {
    "3gp", "aac",  "ac3", "aif", "aiff", "ape", "asf",  "avi", "divx", "dff", "dsf", "dts",  "flac",
    "flv", "m2ts", "m4a", "m4b", "m4v",  "mka", "mkv",  "mov", "mp3",  "mp4", "mpc", "mpeg", "mpg",
    "mts", "oga",  "ogg", "ogv", "opus", "rm",  "rmvb", "ts",  "tta",  "vob", "wav", "webm", "wma"};

// A null flag means the walk cannot be cancelled. Relaxed order is enough, as no other data is
// read on the strength of the flag.
bool isCancelled(const std::atomic<bool>* cancelled) {
    return cancelled && cancelled->load(std::memory_order_relaxed);
}

} // namespace

bool isPlayableFileName(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // Refuses names without a dot and names that end in one, such as "film."; only what follows
    // the last dot is compared.
    if (dot == std::string_view::npos || dot + 1 >= name.size())
        return false;
    const std::string_view extension = name.substr(dot + 1);
    return std::any_of(kPlayable.begin(), kPlayable.end(),
                       [extension](std::string_view playable) { return equalsNoCase(extension, playable); });
}

MediaSource findMediaSource(const std::filesystem::path& dropped, const std::atomic<bool>* cancelled,
                            std::size_t entryLimit) {
    namespace fs = std::filesystem;
    // "Season 1/" names the folder Season 1.
    const fs::path path =
        dropped.filename().empty() && dropped.has_parent_path() ? dropped.parent_path() : dropped;
    MediaSource source;
    source.name = pathToUtf8(path.filename());
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status)) {
        // A path that does not exist may be reported with or without an error code, so both count
        // as Missing.
        const bool missing =
            !error || error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
        source.failure = missing ? MediaFailure::Missing : MediaFailure::Unreadable;
        return source;
    }
    // status() follows links, so a link to a file lands here. The name is not checked against
    // kPlayable: a file dropped by itself is tried whatever its extension.
    if (fs::is_regular_file(status)) {
        source.totalSize = fs::file_size(path, error);
        if (error)
            source.failure = MediaFailure::Unreadable;
        else if (source.totalSize == 0)
            source.failure = MediaFailure::Empty;
        else
            source.file = path;
        return source;
    }
    if (!fs::is_directory(status)) { // a device, a pipe, a socket: nothing to read a film from
        source.failure = MediaFailure::NotMedia;
        return source;
    }

    source.folder = true;
    fs::recursive_directory_iterator walk(path, fs::directory_options::skip_permission_denied, error);
    if (error) {
        source.failure = MediaFailure::Unreadable;
        return source;
    }
    // Zero stands for no candidate yet. Empty files are barred below, so the first playable one
    // wins by size and the path comparison never meets an empty source.file.
    std::uint64_t largest = 0;
    std::size_t entries = 0;
    for (; walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        // Folders count as entries too. With a limit of 3 the fourth entry ends the walk, and the
        // best file found so far is still used.
        if (error || ++entries > entryLimit) {
            source.sizeComplete = false;
            break;
        }
        if (isCancelled(cancelled)) {
            source.failure = MediaFailure::Cancelled;
            return source;
        }
        std::error_code entryError;
        if (!walk->is_regular_file(entryError) || entryError)
            continue;
        const std::uint64_t size = walk->file_size(entryError);
        if (entryError)
            continue;
        // Every regular file whose size can be read is added, playable or not, so the sum still
        // serves a folder without media.
        source.totalSize += size;
        const fs::path& file = walk->path();
        // The largest playable file; among equals, the first by name, so the choice never depends on
        // the order in which the folder lists its files.
        if (size > 0 && isPlayableFileName(pathToUtf8(file.filename())) &&
            (size > largest || (size == largest && file < source.file))) {
            largest = size;
            source.file = file;
        }
    }
    if (source.file.empty()) {
        source.failure = MediaFailure::FolderWithoutMedia;
        return source;
    }
    // The walked paths all begin with path, so the relative part is found from the text alone:
    // "Season 1" gives "Season 1/e01.mkv".
    source.name.append("/").append(pathToUtf8(source.file.lexically_relative(path)));
    return source;
}

} // namespace relquill
