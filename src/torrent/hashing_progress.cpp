/*
 * Turns raw byte counts and elapsed time into a percentage, a speed and a rounded time left, then
 * formats the last two as one line.
 */
#include "torrent/hashing_progress.h"

#include <algorithm>
#include <cstdio>

namespace relquill {

HashingProgress hashingProgress(std::uint64_t done, std::uint64_t total, double seconds) {
    HashingProgress progress;
    // A total of 0 counts as finished, which also avoids dividing by zero; min() caps the result
    // at 100.
    progress.percent = total ? static_cast<int>(std::min(done, total) * 100 / total) : 100;
    if (seconds > 0 && done > 0) {
        progress.bytesPerSecond = static_cast<double>(done) / seconds;
        const std::uint64_t left = total > done ? total - done : 0;
        progress.secondsLeft = static_cast<long>(static_cast<double>(left) / progress.bytesPerSecond + 0.5);
    }
    return progress;
}

std::string hashingProgressText(const HashingProgress& progress) {
    if (progress.secondsLeft < 0)
        return {};
    const long left = progress.secondsLeft;
    char text[96];
    // 3723 seconds takes this branch: 3723/3600 = 1, 3723/60%60 = 2 and 3723%60 = 3 print as
    // 1:02:03.
    if (left >= 3600)
        std::snprintf(text, sizeof text, "%.1f МБ/с, осталось %ld:%02ld:%02ld",
                      progress.bytesPerSecond / (1024.0 * 1024.0), left / 3600, left / 60 % 60, left % 60);
    else
        std::snprintf(text, sizeof text, "%.1f МБ/с, осталось %ld:%02ld",
                      progress.bytesPerSecond / (1024.0 * 1024.0), left / 60, left % 60);
    return text;
}

} // namespace relquill
