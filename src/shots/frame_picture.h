#pragma once

#include "shots/picture.h"
#include "shots/shot_plan.h"

struct AVFrame;

namespace relquill {

// `frame` as an 8-bit sRGB picture of `size`: YUV turned into RGB by the frame's own colour matrix and
// range (so 10-bit and limited-range video keep their blacks and whites), high-dynamic-range video
// (PQ or HLG) tone-mapped. An empty picture when the frame cannot be converted.
Picture pictureOf(const AVFrame* frame, PictureSize size);

} // namespace relquill
