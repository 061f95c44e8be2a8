#pragma once
// Turning a picture by quarter turns, clockwise, with exact pixel mapping:
// every source pixel appears exactly once in the result, unfiltered.
//
//   source      90          180         270
//   a b c       d a         f e d       c f
//   d e f       e b         c b a       b e
//               f c                     a d

#include "imaging/Image.h"

namespace pf::imaging {

// The angle in 0..359: 450 -> 90, -90 -> 270, -360 -> 0.
int normaliseAngle(int degrees);

// A copy of source turned clockwise by angleDegrees (normalised first). An
// angle that is not a multiple of 90, an empty source, or a lack of memory
// gives an empty Image.
Image rotateImage(const Image& source, int angleDegrees);

} // namespace pf::imaging
