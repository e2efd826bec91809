#include "cli/cli_shots.h"

#ifdef RELQUILL_CLI_UPLOADS
#include "cli/cli_shots_upload.h"
#endif

#include "core/text_safety.h"
#include "shots/shot_files.h"
#include "shots/shot_plan.h"
#include "shots/video_shots.h"

#include <iostream>
#include <optional>

namespace relquill {

namespace {

constexpr int kFailed = 1;
constexpr int kUsageError = 2;

struct ShotsArguments {
    std::string media;
    std::string count;
    std::string out = ".";
    std::string upload; // an uploader file
    bool force = false; // pictures of the same names are replaced
};

std::optional<ShotsArguments> parse(const std::vector<std::string>& words) {
    ShotsArguments parsed;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "--count" || word == "--out" || word == "--upload") {
            if (i + 1 >= words.size())
                return std::nullopt;
            (word == "--count" ? parsed.count : word == "--out" ? parsed.out : parsed.upload) = words[++i];
        } else if (word == "--force") {
            parsed.force = true;
        } else if (word.starts_with("-") || !parsed.media.empty()) {
            return std::nullopt;
        } else {
            parsed.media = word;
        }
    }
    if (parsed.media.empty())
        return std::nullopt;
    return parsed;
}

} // namespace

int runShotsCommand(const std::vector<std::string>& arguments) {
    const std::optional<ShotsArguments> given = parse(arguments);
    if (!given)
        return kUsageError;
    ShotRequest request;
    request.video = pathFromUtf8(given->media);
    request.folder = pathFromUtf8(given->out);
    request.replace = given->force;
    if (!given->count.empty()) {
        const bool digits =
            given->count.size() <= 3 && given->count.find_first_not_of("0123456789") == std::string::npos;
        request.count = digits ? std::stoi(given->count) : 0;
        if (request.count < 1 || request.count > kMostShots) {
            std::cerr << "relquill-cli: --count " << terminalSafe(given->count) << ": not a number from 1 to "
                      << kMostShots << '\n';
            return kFailed;
        }
    }
#ifdef RELQUILL_CLI_UPLOADS
    std::optional<CustomUploader> uploader; // read first: a file that cannot be used costs no screenshots
    if (!given->upload.empty()) {
        std::string problem;
        uploader = readUploaderFile(pathFromUtf8(given->upload), problem);
        if (!uploader) {
            std::cerr << "relquill-cli: " << terminalSafe(problem) << '\n';
            return kFailed;
        }
    }
#endif
    const ShotsTaken taken = takeShots(request);
    if (!taken.existing.empty()) {
        std::cerr << "relquill-cli: " << terminalSafe(pathToUtf8(taken.existing))
                  << ": exists already (--force replaces it)\n";
        return kFailed;
    }
    if (!taken.error.empty()) {
        std::cerr << "relquill-cli: " << terminalSafe(taken.error) << '\n';
        return kFailed;
    }
    if (!given->upload.empty()) {
#ifdef RELQUILL_CLI_UPLOADS
        const ShotsUpload uploaded = uploadShots(taken.files, *uploader);
        if (!uploaded.error.empty()) {
            std::cerr << "relquill-cli: " << terminalSafe(uploaded.error) << '\n';
            return kFailed;
        }
        std::cout << uploaded.bbcode << '\n';
        return 0;
#else
        std::cerr << "relquill-cli: this build cannot upload (built without Qt)\n";
        return kFailed;
#endif
    }
    for (const std::filesystem::path& file : taken.files)
        std::cout << terminalSafe(pathToUtf8(file)) << '\n';
    return 0;
}

} // namespace relquill
