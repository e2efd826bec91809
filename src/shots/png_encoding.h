#pragma once

#include "shots/picture.h"

#include <string>

namespace relquill {

// `picture` as the bytes of a PNG file (FFmpeg's encoder); empty when it cannot be encoded.
std::string encodedPng(const Picture& picture);

} // namespace relquill
