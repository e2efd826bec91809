#pragma once

// Test videos made with ffmpeg when the tests run, and the pictures taken from them.
#include "support/test_media.h"

#include <QImage>
#include <QString>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace relquill::test {

// Runs ffmpeg quietly with `arguments` (already quoted where needed); whether it made `file`.
inline bool ffmpegMade(const std::filesystem::path& file, const std::string& arguments) {
    std::filesystem::create_directories(file.parent_path());
    const std::string command = "ffmpeg -nostdin -v error -y -threads 1 " + arguments + " " +
                                shellQuoted(file.string()) + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 && std::filesystem::exists(file);
}

// A video from the lavfi graph `source` (e.g. "testsrc=size=320x240:rate=25:duration=2"), H.264 with a
// key frame every two seconds and B-frames, with `extra` encoder arguments (pixel format, colour tags).
inline bool makeVideo(const std::filesystem::path& file, const std::string& source,
                      const std::string& extra = "") {
    return ffmpegMade(file, "-f lavfi -i " + shellQuoted(source) + " -c:v libx264 -g 50 -bf 2 " + extra);
}

// The frame ffmpeg itself shows at `seconds` (its accurate seek), as a PNG.
inline QImage ffmpegFrame(const std::filesystem::path& video, double seconds,
                          const std::filesystem::path& png) {
    if (!ffmpegMade(png,
                    "-ss " + std::to_string(seconds) + " -i " + shellQuoted(video.string()) + " -frames:v 1"))
        return {};
    return QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB888);
}

// The moment a picture was taken, read back from its name ("ramp 00-00-01.100.png").
inline double momentOf(const std::filesystem::path& file) {
    const std::string name = file.stem().string();
    const std::string moment = name.substr(name.rfind(' ') + 1);
    return std::stoi(moment.substr(0, 2)) * 3600 + std::stoi(moment.substr(3, 2)) * 60 +
           std::stod(moment.substr(6));
}

inline QImage loaded(const std::filesystem::path& png) {
    return QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB888);
}

// The mean difference of two pictures of one size per channel (0..255); 255 when the sizes differ.
inline double meanDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull())
        return 255;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* rowA = a.constScanLine(y);
        const uchar* rowB = b.constScanLine(y);
        for (int x = 0; x < a.width() * 3; ++x)
            sum += std::abs(rowA[x] - rowB[x]);
    }
    return sum / (static_cast<double>(a.width()) * a.height() * 3);
}

} // namespace relquill::test
