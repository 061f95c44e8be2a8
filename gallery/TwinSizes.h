#pragma once
// The sizes of the modern design's 2x twins of one source picture, and the
// decode they come from.
//
// A JPEG is decoded at a reduced DCT scale (shrink on load). The scale that
// covers the 1x view picture often gives well over its width already; a
// large progressive photo then needs only its first scans. Decoding at the
// scale that covers twice the width instead would read every scan of such a
// photo, several times the work, for a twin a little sharper still. So the
// twins come from the decode that covers the 1x picture whenever that is at
// least 1.5 times as wide as the view picture (the twin is then as wide as
// that decode allows), and from a decode covering twice the width otherwise.

#include "gallery/PictureSizes.h"

#include <cstdint>
#include <span>

namespace pf::gallery {

// The least width, as a multiple of the view picture's, that a twin from the
// 1x picture's decode must have: 3 / 2.
inline constexpr int kTwinFromSingleDecodeNumerator = 3;
inline constexpr int kTwinFromSingleDecodeDenominator = 2;

// The twins of sizes (computePictureSizes of trueSize) for the file that
// starts with fileStart (for its format and, for a JPEG, its scales).
PictureSizes twinSizes(std::span<const std::uint8_t> fileStart, PixelSize trueSize,
                       const PictureSizes& sizes);

} // namespace pf::gallery
