#pragma once

#include "media/media_properties.h"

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

// A film with one video, two audio and two text tracks, as MediaInfo names things. No value is longer
// than 24 bytes.
inline MediaProperties film() {
    MediaProperties media;
    media.general = {{"Format", "Matroska"},
                     {"FileSize", "1470000000"},
                     {"Duration", "6137000.000"},
                     {"OverallBitRate/String", "1 916 kb/s"}};
    media.video = {{{"Format", "AVC"},
                    {"Width", "720"},
                    {"Height", "304"},
                    {"FrameRate", "23.976"},
                    {"BitRate/String", "1 500 kb/s"}}};
    media.audio = {{{"Format", "AC-3"}, {"Channel(s)", "6"}, {"Language/String", "Russian"}},
                   {{"Format", "DTS"}, {"Channel(s)", "6"}, {"Language/String", "English"}}};
    media.text = {{{"Format", "UTF-8"}, {"Language/String", "Russian"}}, {{"Format", "PGS"}}};
    media.report = "General\r\nFormat : Matroska";
    return media;
}

} // namespace relquill::test
