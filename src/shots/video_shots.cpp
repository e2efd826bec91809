/*
 * Takes a video through moments, frames, pictures and PNG bytes to files, one picture at a time.
 * What can be refused cheaply (count, length, folder, taken names) is checked before the first
 * frame is decoded. The list of paths written so far runs through the whole call: a failure or
 * cancel hands it to one helper, which deletes those files and builds the result. New pictures go
 * straight to their final names; replacing ones wait under temporary names until the last is
 * encoded, then are renamed in order.
 */
#include "shots/video_shots.h"

#include "core/system_reason.h"

#include "shots/frame_picture.h"
#include "shots/png_encoding.h"
#include "shots/shot_files.h"
#include "shots/shot_plan.h"
#include "shots/video_source.h"

extern "C" {
#include <libavutil/log.h>
}

#include <random>
#include <system_error>

namespace relquill {

namespace {

// FFmpeg's own complaints about a damaged file would only repeat, less clearly, the message the caller
// gets; and a hostile file could fill a terminal with them.
void quietFfmpeg() {
    // A static local is initialised once, even when threads arrive together. The level is global
    // to FFmpeg, so it holds for the whole process and not just for this run.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
}

// Removes what this run made (every file of `written` was made new by it) and says why it stopped.
ShotsTaken failed(std::vector<std::filesystem::path>& written, std::string error, bool cancelled = false,
                  std::filesystem::path existing = {}) {
    // A file that cannot be removed is passed over, so the others still go and the caller still
    // gets the first cause.
    std::error_code ignored;
    for (const std::filesystem::path& file : written)
        std::filesystem::remove(file, ignored);
    written.clear();
    ShotsTaken taken;
    taken.error = std::move(error);
    taken.cancelled = cancelled;
    taken.existing = std::move(existing);
    return taken;
}

// The link itself is examined, not its target, so a dangling link counts as taken too.
bool isTaken(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// A link to a folder is not a folder here: renaming over it replaces just the link.
bool isFolder(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(std::filesystem::symlink_status(path, error));
}

// "не записать FILE: нет места на диске" (`what` "не записать").
std::string failureText(const char* what, const std::filesystem::path& target, const std::error_code& error) {
    std::string text = what;
    text += ' ';
    text += pathToUtf8(target);
    text += ": ";
    text += systemReason(error);
    return text;
}

// A picture that replaces another is first written under a new hidden name beside it: ".NAME.N.part".
std::filesystem::path writeBeside(const std::filesystem::path& target, std::string_view bytes,
                                  bool privateFile, std::error_code& error) {
    static thread_local std::mt19937 pick{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The same folder normally means the same file system, which the later rename needs.
        const std::filesystem::path staged =
            target.parent_path() / pathFromUtf8(std::string(".")
                                                    .append(pathToUtf8(target.filename()))
                                                    .append(".")
                                                    .append(std::to_string(pick() % 1000000))
                                                    .append(".part"));
        // Only a taken name is worth another draw; any other failure ends the search with an empty
        // path, which the caller reads as failure.
        switch (writeNewFile(staged, bytes, privateFile, &error)) {
        case NewFile::Written:
            return staged;
        case NewFile::Exists:
            continue;
        case NewFile::Failed:
            return {};
        }
    }
    error = std::make_error_code(std::errc::file_exists);
    return {};
}

std::string secondsText(double seconds) {
    // Adding 0.5 before the cut rounds to the nearest tenth: 12.36 gives 124.1, then 124, then
    // 12.4.
    const std::string text = std::to_string(static_cast<long long>(seconds * 10 + 0.5) / 10.0);
    return text.substr(0, text.find('.') + 2);
}

} // namespace

ShotsTaken takeShots(const ShotRequest& request, const ShotProgress& progress,
                     const std::atomic<bool>* cancelled) {
    quietFfmpeg();
    std::vector<std::filesystem::path> written;
    if (request.count < 1 || request.count > kMostShots)
        return failed(written, "число снимков должно быть от 1 до " + std::to_string(kMostShots));
    VideoSource source(request.video);
    if (!source.error().empty())
        return failed(written, source.error());
    const std::vector<double> moments = shotMoments(source.duration(), request.count);
    if (!momentsAreDistinctFrames(moments, source.frameRate()))
        return failed(written, "видео слишком короткое для " + std::to_string(request.count) + " снимков (" +
                                   secondsText(source.duration()) + " с): " + pathToUtf8(request.video));
    std::error_code error;
    std::filesystem::create_directories(request.folder, error);
    std::error_code ignored;
    // The test is whether the folder is there now, so one that existed already is fine. If
    // creation gave no error and there is still no folder, a reason is supplied for the message.
    if (!std::filesystem::is_directory(request.folder, ignored)) {
        if (!error)
            error = std::make_error_code(std::errc::not_a_directory);
        return failed(written, failureText("не создать папку", request.folder, error));
    }

    const std::string stem = pathToUtf8(request.video.stem());
    // Decided once for the whole set, so either all names carry milliseconds or none do.
    const bool withMilliseconds = momentsShareASecond(moments);
    std::vector<std::filesystem::path> targets;
    for (const double moment : moments)
        targets.push_back(request.folder / pathFromUtf8(shotFileName(stem, moment, withMilliseconds)));
    // Said before any frame is decoded; the writing itself refuses a name taken meanwhile.
    for (const std::filesystem::path& target : targets) {
        if (!request.replace && isTaken(target))
            return failed(written, "файл уже есть: " + pathToUtf8(target), false, target);
        // A file cannot be renamed over a folder; found here, this costs no decoding.
        if (request.replace && isFolder(target))
            return failed(written, "это папка: " + pathToUtf8(target));
    }

    const int total = static_cast<int>(moments.size());
    if (progress)
        progress(0, total);
    for (int i = 0; i < total; ++i) {
        const AVFrame* frame = source.frameAt(moments[i], cancelled);
        // A null frame can mean a cancel as well as a failure, and a cancel sets no error text, so
        // the flag is looked at first.
        if (cancelled && *cancelled)
            return failed(written, "отменено", true);
        if (!frame)
            return failed(written, source.error());
        // The stretched size is that of the unturned frame, so the turn comes last. The frame is
        // valid only until the next frameAt, so its picture is made within this pass.
        const Picture picture =
            turnedClockwise(pictureOf(frame, source.stretchedSizeOf(frame)), source.clockwiseTurns());
        const std::string png = encodedPng(picture);
        if (png.empty())
            return failed(written, "кадр на " + secondsText(moments[i]) +
                                       " с не переводится в PNG: " + pathToUtf8(request.video));
        const std::filesystem::path& target = targets[static_cast<std::size_t>(i)];
        std::error_code error;
        if (request.replace) {
            std::filesystem::path staged = writeBeside(target, png, request.privateFiles, error);
            if (staged.empty())
                return failed(written, failureText("не записать", target, error));
            // One entry is added per moment, so written[i] belongs to targets[i]; the renaming
            // below relies on that.
            written.push_back(std::move(staged));
        } else {
            switch (writeNewFile(target, png, request.privateFiles, &error)) {
            case NewFile::Written:
                written.push_back(target);
                break;
            case NewFile::Exists:
                return failed(written, "файл уже есть: " + pathToUtf8(target), false, target);
            case NewFile::Failed:
                return failed(written, failureText("не записать", target, error));
            }
        }
        // When replacing, the full count is reported before the renames, so it does not yet mean
        // success.
        if (progress)
            progress(i + 1, total);
    }
    if (request.replace) {
        // Every picture is ready: only now are the older ones replaced (a link by the picture, never
        // what it points to).
        for (std::size_t i = 0; i < targets.size(); ++i) {
            std::error_code error;
            std::filesystem::rename(written[i], targets[i], error);
            if (error)
                return failed(written, failureText("не записать", targets[i], error));
            // The entry follows the file to its final name, which is what the result lists.
            written[i] = targets[i];
        }
    }
    ShotsTaken taken;
    taken.files = std::move(written);
    return taken;
}

} // namespace relquill
