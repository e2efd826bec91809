/*
 * Formats byte counts and durations for display, from numbers or from text that begins with one.
 * The text variants parse first and then call the numeric ones, so both follow the same rounding.
 * Input that cannot be used gives an empty string.
 */
#include "media/media_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace relquill {

std::string formatMediaSize(std::uint64_t bytes) {
    if (bytes < 1024)
        return std::to_string(bytes) + " B";
    static constexpr std::array<const char*, 5> kUnits = {"KB", "MB", "GB", "TB", "PB"};
    // long double holds every 64-bit whole number exactly, so the rounding below sees the true size.
    long double scaled = static_cast<long double>(bytes);
    std::size_t unit = 0;
    scaled /= 1024;
    long double hundredths = std::round(scaled * 100);
    // The test is on the rounded value: 1048575 bytes round to 1024.00 KB and so become "1 MB". PB
    // is the last unit, so there the number may pass 1024.
    while (hundredths >= 1024 * 100 && unit + 1 < kUnits.size()) {
        scaled /= 1024;
        ++unit;
        hundredths = std::round(scaled * 100);
    }
    const auto whole = static_cast<unsigned long long>(hundredths) / 100;
    const auto fraction = static_cast<unsigned long long>(hundredths) % 100;
    std::string text = std::to_string(whole);
    if (fraction != 0) {
        char digits[3];
        // The leading zero matters: 1075 bytes give 105 hundredths, fraction "05", hence "1.05
        // KB".
        std::snprintf(digits, sizeof digits, "%02llu", fraction);
        text += '.';
        text += digits[0];
        if (digits[1] != '0')
            text += digits[1];
    }
    return text + " " + kUnits[unit];
}

std::string formatMediaDuration(double milliseconds) {
    if (!std::isfinite(milliseconds) || milliseconds < 0)
        return {};
    // Halves round up: 102966 ms become 103 seconds, "00:01:43".
    const double seconds = std::floor(milliseconds / 1000 + 0.5);
    if (seconds > 1e15) // beyond any real film, and beyond what the digits below can hold
        return {};
    const auto total = static_cast<unsigned long long>(seconds);
    char text[40];
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu", total / 3600, total / 60 % 60, total % 60);
    return text;
}

std::optional<double> leadingNumber(std::string_view text) {
    // from_chars would also accept "-5", "inf" and "nan"; asking for a digit first shuts them out.
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc())
        return std::nullopt;
    return value;
}

std::string formatMediaSizeText(std::string_view bytes) {
    // Sizes are whole numbers; read as such, so sizes beyond a double's 53 bits stay exact.
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
    // Parsing stops at the first non-digit, so "2000.000000" is read as 2000 and gives "1.95 KB";
    // a number over 64 bits gives "".
    if (error != std::errc() || end == bytes.data())
        return {};
    return formatMediaSize(value);
}

std::string formatMediaDurationText(std::string_view milliseconds) {
    const std::optional<double> value = leadingNumber(milliseconds);
    return value ? formatMediaDuration(*value) : std::string();
}

} // namespace relquill
