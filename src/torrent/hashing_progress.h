#pragma once

#include <cstdint>
#include <string>

namespace relquill {

// How far a hashing is, as a member reads it.
struct HashingProgress {
    int percent = 0;
    double bytesPerSecond = 0; // 0 until something was hashed
    long secondsLeft = -1;     // -1 while the speed is not known yet
};

HashingProgress hashingProgress(std::uint64_t done, std::uint64_t total, double seconds);

// "812.5 МБ/с, осталось 0:03" (or "…, осталось 1:02:03"); "" while the speed is not known.
std::string hashingProgressText(const HashingProgress& progress);

} // namespace relquill
