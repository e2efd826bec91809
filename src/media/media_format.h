#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace relquill {

// How members write sizes and durations in release posts; one rule for every place that shows them.

// A size in bytes: below 1024 "N B"; otherwise in the largest of KB, MB, GB, TB, PB (powers of 1024)
// that keeps the number below 1024 after rounding, with at most two decimals, trailing zeros dropped
// and a dot as the decimal sign: 1 470 000 000 bytes are "1.37 GB", 1536 bytes "1.5 KB".
std::string formatMediaSize(std::uint64_t bytes);

// A duration in milliseconds as HH:MM:SS, rounded to the nearest second; hours take as many digits as
// they need beyond two ("01:42:17", "100:00:00"). Negative or not-a-number durations give "".
std::string formatMediaDuration(double milliseconds);

// The same rules for a number given as text (MediaInfo's "102966", "2000.000000"): the leading number
// of the text; "" when the text does not start with one.
std::string formatMediaSizeText(std::string_view bytes);
std::string formatMediaDurationText(std::string_view milliseconds);

// The leading decimal number of a text ("2000.5 ms" gives 2000.5); nothing when there is none.
std::optional<double> leadingNumber(std::string_view text);

} // namespace relquill
