#pragma once
// Taking pixel memory for a decoded picture: sides are checked against
// kMaxSide, the size against the machine's memory, and an allocation failure
// becomes a Result instead of an exception.

#include "common/Result.h"
#include "imaging/Image.h"

#include <cstddef>

namespace pf::imaging::detail {

// The largest number of bytes one picture's pixels may take: half of the
// physical memory, so a header that declares an enormous picture is refused
// before the machine starts swapping.
std::size_t pixelMemoryBudget();

// The part of the budget that remains for a decoded picture's 3 bytes a
// pixel when its decoder holds scratchBytesPerPixel bytes a pixel of its own
// at the same time (libheif's planes, libwebp's animation canvases): pass it
// to checkSize, so such a decoder is refused before it takes its memory.
std::size_t budgetBesideScratch(int scratchBytesPerPixel);

// Checks that width x height is a picture this program can hold: sides in
// 1..kMaxSide and 3 bytes a pixel within the budget.
Status checkSize(int width, int height, const char* format,
                 std::size_t budget = pixelMemoryBudget());

// An uninitialised picture of that size, or the reason there is none.
Result<Image> allocateImage(int width, int height, const char* format);

} // namespace pf::imaging::detail
