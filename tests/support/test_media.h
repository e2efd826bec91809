#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace relquill::test {

// Test media are made when the tests run, with ffmpeg; nothing binary is kept in the tree.

inline std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline bool haveFfmpeg() {
    return std::system("ffmpeg -version >/dev/null 2>&1") == 0;
}

// A clip of `seconds` seconds: the test picture at 320x240 and 25 fps with a sine tone, in the
// container the file's extension names (.mkv, .mp4, ...).
inline bool makeTestClip(const std::filesystem::path& file, int seconds = 2) {
    std::filesystem::create_directories(file.parent_path());
    const std::string length = std::to_string(seconds);
    const std::string command =
        "ffmpeg -nostdin -v error -y -threads 1 -f lavfi -i testsrc=duration=" + length +
        ":size=320x240:rate=25 -f lavfi -i sine=frequency=440:duration=" + length +
        " -c:v mpeg4 -c:a aac -shortest " + shellQuoted(file.string()) + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 && std::filesystem::exists(file);
}

} // namespace relquill::test
