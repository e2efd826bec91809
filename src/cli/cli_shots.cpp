#include "cli/cli_shots.h"

#ifdef RELQUILL_CLI_UPLOADS
#include "cli/cli_shots_upload.h"
#include "shots/shot_folder.h"
#endif

#include "cli/cli_failure.h"
#include "core/file_io.h"
#include "core/text_safety.h"
#include "generator/shot_fill.h"
#include "shots/shot_plan.h"
#include "shots/video_shots.h"

#include <iostream>
#include <optional>

namespace relquill {

namespace {

constexpr int kFailed = 1;

int failed(const std::string& message) {
    std::cerr << "relquill-cli: " << terminalSafe(message) << '\n';
    return kFailed;
}

// --count as given: a number from 1 to kMostShots.
int shotCount(const std::string& given) {
    const bool digits =
        !given.empty() && given.size() <= 3 && given.find_first_not_of("0123456789") == std::string::npos;
    const int count = digits ? std::stoi(given) : 0;
    if (count < 1 || count > kMostShots)
        throw CliUsageError{"--count " + given + ": нужно число от 1 до " + std::to_string(kMostShots)};
    return count;
}

// The video of what was given: the file itself, or in a release folder its largest video, as the form
// takes it from a dropped folder. A path that is not there goes on as it is, for the cause to be named.
std::filesystem::path videoOf(const std::string& media) {
    const std::filesystem::path given = pathFromUtf8(media);
    std::error_code error;
    if (!std::filesystem::is_directory(given, error))
        return given;
    const std::filesystem::path video = shotVideo(given);
    if (video.empty())
        throw CliFailure{"в " + media + " нет видео"};
    // Which of the folder's files it is, as the form's status line says.
    std::cerr << "relquill-cli: скриншоты: снимаю " << terminalSafe(pathToUtf8(video.filename())) << "…\n";
    return video;
}

#ifdef RELQUILL_CLI_UPLOADS
// Uploads the pictures and prints their BBCode; a folder of the run's own is removed after it.
int upload(const ShotsTaken& taken, const CustomUploader& uploader, const std::filesystem::path& ownFolder,
           const std::filesystem::path& keptFolder) {
    const ShotsUpload uploaded = uploadShots(taken.files, uploader);
    if (!ownFolder.empty())
        removeShotFolder(ownFolder);
    else
        std::cerr << "relquill-cli: снимки PNG оставлены в папке " << terminalSafe(pathToUtf8(keptFolder))
                  << '\n';
    if (!uploaded.error.empty())
        return failed("скриншоты не загружены: " + uploaded.error);
    std::cout << uploaded.bbcode << '\n';
    return 0;
}
#endif

} // namespace

int runShotsCommand(const CliCall& call) {
    const bool uploading = call.has("--upload");
    ShotRequest request;
    if (call.has("--count"))
        request.count = shotCount(call.value("--count"));
    request.video = videoOf(call.operands[0]);
    request.folder = pathFromUtf8(call.value("--out", "."));
    request.replace = call.has("--force");
#ifdef RELQUILL_CLI_UPLOADS
    std::optional<CustomUploader> uploader; // read first: a file that cannot be used costs no screenshots
    std::filesystem::path ownFolder;        // where pictures only uploaded go
    if (uploading) {
        std::string problem;
        uploader = readUploaderFile(pathFromUtf8(call.value("--upload")), problem);
        if (!uploader)
            return failed(problem);
        if (!call.has("--out")) {
            ownFolder = makeShotFolder();
            if (ownFolder.empty())
                return failed(
                    "не создать папку для скриншотов (ни в $XDG_RUNTIME_DIR, ни во временной папке)");
            request.folder = ownFolder;
            request.privateFiles = true;
        }
    }
#else
    if (uploading)
        return failed("эта сборка не загружает скриншоты: она собрана без Qt");
#endif
    const ShotsTaken taken = takeShots(request);
#ifdef RELQUILL_CLI_UPLOADS
    if (!ownFolder.empty() && (!taken.error.empty() || !taken.existing.empty()))
        removeShotFolder(ownFolder);
#endif
    if (!taken.existing.empty())
        return failed("файл " + pathToUtf8(taken.existing) + " уже есть (--force заменяет его)");
    if (!taken.error.empty())
        return failed(taken.error);
#ifdef RELQUILL_CLI_UPLOADS
    if (uploading)
        return upload(taken, *uploader, ownFolder, request.folder);
#endif
    for (const std::filesystem::path& file : taken.files)
        std::cout << terminalSafe(pathToUtf8(file)) << '\n';
    return 0;
}

} // namespace relquill
