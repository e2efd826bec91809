#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace relquill {

struct ShotRequest {
    std::filesystem::path video;
    std::filesystem::path folder; // where the pictures go; made when missing
    int count = 6;
    bool replace = false;      // pictures of the same names are replaced (else the run refuses)
    bool privateFiles = false; // readable by the member alone
};

struct ShotsTaken {
    std::vector<std::filesystem::path> files; // in the order of their moments; empty on failure
    std::string error;                        // why not, naming the cause; empty on success
    bool cancelled = false;
    std::filesystem::path existing; // the run refused: a picture of this name is there already
};

// Called after each picture with how many are done of how many.
using ShotProgress = std::function<void(int done, int total)>;

// Screenshots of a video with FFmpeg: `count` pictures at evenly spaced moments (shotMoments), each the
// exact frame at its moment (decoded forward from the key frame before it), at the video's display size
// (sample aspect ratio and rotation applied), in 8-bit sRGB (high dynamic range tone-mapped), written as
// PNG files named after the video and the moment (shotFileName). Either every picture is written or
// none is: a failure or a cancel removes the ones this call wrote, and never anything that was there
// before. Nothing is written through a link: each file is made new, and a picture replaced (`replace`)
// is renamed over only once every picture is ready. Blocks; never throws.
ShotsTaken takeShots(const ShotRequest& request, const ShotProgress& progress = {},
                     const std::atomic<bool>* cancelled = nullptr);

} // namespace relquill
