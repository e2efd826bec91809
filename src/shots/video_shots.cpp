#include "shots/video_shots.h"

#include "shots/frame_picture.h"
#include "shots/png_encoding.h"
#include "shots/shot_files.h"
#include "shots/shot_plan.h"
#include "shots/video_source.h"

extern "C" {
#include <libavutil/log.h>
}

#include <system_error>

namespace relquill {

namespace {

// FFmpeg's own complaints about a damaged file would only repeat, less clearly, the message the caller
// gets; and a hostile file could fill a terminal with them.
void quietFfmpeg() {
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
}

ShotsTaken failed(std::vector<std::filesystem::path>& written, std::string error, bool cancelled = false) {
    std::error_code ignored;
    for (const std::filesystem::path& file : written)
        std::filesystem::remove(file, ignored);
    ShotsTaken taken;
    taken.error = std::move(error);
    taken.cancelled = cancelled;
    return taken;
}

std::string secondsText(double seconds) {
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
                                   secondsText(source.duration()) + " с): " + utf8Of(request.video));
    std::error_code error;
    std::filesystem::create_directories(request.folder, error);
    if (!std::filesystem::is_directory(request.folder, error))
        return failed(written, "не создать папку " + utf8Of(request.folder));

    const std::string stem = utf8Of(request.video.stem());
    const bool withMilliseconds = momentsShareASecond(moments);
    const int total = static_cast<int>(moments.size());
    if (progress)
        progress(0, total);
    for (int i = 0; i < total; ++i) {
        const AVFrame* frame = source.frameAt(moments[i], cancelled);
        if (cancelled && *cancelled)
            return failed(written, "отменено", true);
        if (!frame)
            return failed(written, source.error());
        const Picture picture =
            turnedClockwise(pictureOf(frame, source.stretchedSizeOf(frame)), source.clockwiseTurns());
        const std::string png = encodedPng(picture);
        if (png.empty())
            return failed(written, "кадр на " + secondsText(moments[i]) +
                                       " с не переводится в PNG: " + utf8Of(request.video));
        const std::filesystem::path file =
            request.folder / pathOf(shotFileName(stem, moments[i], withMilliseconds));
        if (!writeWhole(file, png))
            return failed(written, "не записать " + utf8Of(file) + " (нет места или доступа)");
        written.push_back(file);
        if (progress)
            progress(i + 1, total);
    }
    ShotsTaken taken;
    taken.files = std::move(written);
    return taken;
}

} // namespace relquill
