/*
 * Rotates a packed RGB picture by copying each source pixel to its computed place in a new buffer.
 */
#include "shots/picture.h"

#include <cstring>

namespace relquill {

Picture turnedClockwise(const Picture& picture, int quarterTurns) {
    // Brings any count into 0..3, negatives included: -1 becomes 3 and 5 becomes 1.
    quarterTurns = ((quarterTurns % 4) + 4) % 4;
    if (quarterTurns == 0)
        return picture;
    const int w = picture.width;
    const int h = picture.height;
    Picture turned;
    turned.width = quarterTurns == 2 ? w : h;
    turned.height = quarterTurns == 2 ? h : w;
    turned.rgb.resize(picture.rgb.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int tx = 0;
            int ty = 0;
            if (quarterTurns == 1) { // the left column becomes the top row
                // In a picture 3 wide and 2 high, the bottom-left pixel (0, 1) lands at (0, 0),
                // the top left.
                tx = h - 1 - y;
                ty = x;
            } else if (quarterTurns == 2) {
                tx = w - 1 - x;
                ty = h - 1 - y;
            } else { // the top row becomes the left column
                tx = y;
                ty = w - 1 - x;
            }
            std::memcpy(&turned.rgb[(static_cast<std::size_t>(ty) * turned.width + tx) * 3],
                        &picture.rgb[(static_cast<std::size_t>(y) * w + x) * 3], 3);
        }
    }
    return turned;
}

} // namespace relquill
