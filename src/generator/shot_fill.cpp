/*
 * Covers the steps of a screenshot run that need neither window nor network: choosing the video in
 * what was dropped, finding the field that receives the pictures, and turning their uploaded
 * addresses into BBCode. The functions share no state and report "nothing found" by an empty
 * result, so callers must test for it.
 */
#include "generator/shot_fill.h"

#include "core/case_fold.h"

#include <array>
#include <system_error>

namespace relquill {

namespace {

// Near the end of the template substr() gives a shorter piece, which simply fails to match, so an
// unfinished "%ur" is copied as plain text.
std::string filledIn(std::string_view shotTemplate, const HostedShot& shot) {
    std::string out;
    for (std::size_t i = 0; i < shotTemplate.size(); ++i) {
        if (shotTemplate.substr(i, 5) == "%url%") {
            out += shot.url;
            // One less than the placeholder's length, as the loop adds the last step: in "a%url%b"
            // the match at 1 moves i to 5, and the next turn reads "b" at 6.
            i += 4;
        } else if (shotTemplate.substr(i, 7) == "%thumb%") {
            out += shot.thumbnail;
            i += 6;
        } else {
            out += shotTemplate[i];
        }
    }
    return out;
}

bool isVideoFile(const std::filesystem::path& file) {
    constexpr std::array<std::string_view, 14> endings{".mkv", ".mp4",  ".m4v",  ".avi", ".mov",
                                                       ".wmv", ".ts",   ".m2ts", ".mts", ".webm",
                                                       ".mpg", ".mpeg", ".vob",  ".flv"};
    // Just the last ending counts and case does not matter: "film.sample.MKV" is a video,
    // "film.mkv.part" is not.
    const std::string ending = file.extension().string();
    for (std::string_view known : endings) {
        if (equalsNoCase(ending, known))
            return true;
    }
    return false;
}

} // namespace

std::optional<std::size_t> shotsField(const std::vector<FieldDefinition>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].shots > 0)
            return i;
    }
    return std::nullopt;
}

std::string shotsBbcode(std::string_view shotTemplate, const std::vector<HostedShot>& shots,
                        std::string_view separator) {
    if (shotTemplate.empty())
        shotTemplate = kDefaultShotTemplate;
    std::string out;
    for (const HostedShot& shot : shots) {
        const bool wantsThumbnail = shotTemplate.find("%thumb%") != std::string_view::npos;
        if (!out.empty())
            out += separator;
        // The choice is made per picture, so one row can mix both forms: with the default
        // template, a picture without a thumbnail becomes "[img]address[/img]" between linked
        // thumbnails.
        out +=
            filledIn(wantsThumbnail && shot.thumbnail.empty() ? kShotWithoutThumbnail : shotTemplate, shot);
    }
    return out;
}

std::filesystem::path shotVideo(const std::filesystem::path& path) {
    std::error_code error;
    // A file named directly is taken whatever its ending; the list of endings applies to folder
    // searches.
    if (std::filesystem::is_regular_file(path, error))
        return path;
    if (!std::filesystem::is_directory(path, error))
        return {};
    std::filesystem::path largest;
    // Starting from 0 with a strict comparison means an empty file is never picked, and of two
    // equal sizes the one met first stays.
    std::uintmax_t largestSize = 0;
    // Links are not followed: a shared release folder may point anywhere.
    std::filesystem::recursive_directory_iterator walk(path, std::filesystem::directory_options::none, error);
    // An error while walking ends the search, and the largest video found until then is still
    // returned.
    for (; !error && walk != std::filesystem::recursive_directory_iterator(); walk.increment(error)) {
        const std::filesystem::directory_entry& entry = *walk;
        std::error_code sizeError;
        // Depth 0 is the dropped folder's own entries. "release/disc1/a.mkv" is at depth 1 and
        // counts, while "release/disc1/extras/b.mkv" is never reached.
        if (walk.depth() >= 1 && entry.is_directory(sizeError))
            walk.disable_recursion_pending();
        if (!entry.is_regular_file(sizeError) || entry.is_symlink(sizeError) || !isVideoFile(entry.path()))
            continue;
        const std::uintmax_t size = entry.file_size(sizeError);
        if (!sizeError && size > largestSize) {
            largest = entry.path();
            largestSize = size;
        }
    }
    return largest;
}

} // namespace relquill
