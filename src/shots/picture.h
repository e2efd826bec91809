#pragma once

#include <cstdint>
#include <vector>

namespace relquill {

// An 8-bit RGB picture, rows top to bottom, three bytes a pixel, no padding.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

// `picture` turned clockwise by `quarterTurns` (0..3) quarter turns.
Picture turnedClockwise(const Picture& picture, int quarterTurns);

} // namespace relquill
