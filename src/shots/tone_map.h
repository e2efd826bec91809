#pragma once

#include "shots/picture.h"

#include <cstdint>

namespace relquill {

// How a high-dynamic-range video codes light.
enum class HdrTransfer {
    Pq,  // SMPTE ST 2084: absolute, up to 10 000 cd/m²
    Hlg, // ARIB STD-B67: relative, a 1 000 cd/m² display assumed
};

// An ordinary 8-bit sRGB picture from a frame of high-dynamic-range video: `rgb48` holds its
// non-linear R'G'B' in BT.2020 primaries, 16 bits a channel (full range), `width`×`height` pixels.
// Light is brought from the video's range into the picture's with a filmic curve on brightness (so
// colours keep their hue), then from BT.2020 to BT.709 primaries. Diffuse white (203 cd/m²) ends
// near the picture's white; highlights roll off instead of clipping flat, and black stays black.
Picture toneMapped(const std::uint16_t* rgb48, int width, int height, HdrTransfer transfer);

} // namespace relquill
