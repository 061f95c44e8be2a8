#pragma once
// Resampling a picture to a new size.
//
// Reducing a side averages areas exactly: every source pixel contributes to
// an output pixel by the fraction of it that the output pixel covers, so a
// one-pixel checkerboard becomes an even grey and a constant picture stays
// constant. Enlarging a side interpolates linearly between pixel centres.
// The two sides are handled independently (one may shrink while the other
// grows). Integer weights, rounded once at the end, so the area mean is exact
// at every ratio; safe on any thread.

#include "imaging/Image.h"

namespace pf::imaging {

// A width x height copy of source. The same size gives an untouched copy.
// Returns an empty Image when a side is outside 1..kMaxSide, the source is
// empty, or memory runs out.
Image scaleImage(const Image& source, int width, int height);

} // namespace pf::imaging
