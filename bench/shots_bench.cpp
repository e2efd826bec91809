// Six screenshots of a 1080p H.264 file with relquill_shots against six `ffmpeg -ss T -i FILE -frames:v 1`
// runs at the same moments, in one benchmark run. The video (30 s, a key frame every 10 s, so most
// moments are decoded forward from a key frame well before them) is made once with ffmpeg.
#include "shots/shot_plan.h"
#include "shots/video_shots.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
    static const fs::path made = [] {
        const fs::path path = fs::temp_directory_path() / "relquill-shots-bench";
        fs::create_directories(path);
        return path;
    }();
    return made;
}

const fs::path& video() {
    static const fs::path file = [] {
        const fs::path path = folder() / "film-1080p.mkv";
        if (!fs::exists(path)) {
            const std::string command =
                "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=30 "
                "-c:v libx264 -preset veryfast -g 250 -pix_fmt yuv420p '" +
                path.string() + "'";
            if (std::system(command.c_str()) != 0)
                std::abort();
        }
        return path;
    }();
    return file;
}

void SixScreenshots(benchmark::State& state) {
    relquill::ShotRequest request{video(), folder() / "relquill", 6};
    request.replace = true; // each round writes the same pictures again, as ffmpeg -y does
    for (auto _ : state) {
        const relquill::ShotsTaken taken = relquill::takeShots(request);
        if (taken.files.size() != 6)
            state.SkipWithError(taken.error.c_str());
    }
}

void SixFfmpegRuns(benchmark::State& state) {
    const std::vector<double> moments = relquill::shotMoments(30, 6);
    fs::create_directories(folder() / "ffmpeg");
    for (auto _ : state) {
        for (std::size_t i = 0; i < moments.size(); ++i) {
            const std::string command = "ffmpeg -nostdin -v error -y -ss " + std::to_string(moments[i]) +
                                        " -i '" + video().string() + "' -frames:v 1 '" +
                                        (folder() / "ffmpeg" / (std::to_string(i) + ".png")).string() + "'";
            if (std::system(command.c_str()) != 0)
                state.SkipWithError("ffmpeg failed");
        }
    }
}

BENCHMARK(SixScreenshots)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(SixFfmpegRuns)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

} // namespace
