#pragma once

#include <array>

namespace relquill {

// How often the forum page is read until the member chooses otherwise.
inline constexpr int kDefaultPollIntervalMs = 20000;

// The rows of the account panel's interval menu: how often the forum page is read.
struct PollInterval {
    const char* text; // UTF-8
    int milliseconds;
};

inline constexpr std::array<PollInterval, 7> kPollIntervals{{
    {"10 секунд", 10000},
    {"15 секунд", 15000},
    {"30 секунд", 30000},
    {"1 минута", 60000},
    {"2 минуты", 120000},
    {"5 минут", 300000},
    {"10 минут", 600000},
}};

} // namespace relquill
