#pragma once
// The sizes of the modern design's 2x twins of one source picture, and the
// decode they come from.
//
// A JPEG is decoded at a reduced DCT scale (shrink on load). The scale that
// covers the 1x view picture often gives well over its width already. So the
// twins come from the decode that covers the 1x picture whenever that is at
// least 1.5 times as wide as the view picture (the twin is then as wide as
// that decode allows), and from a decode covering twice the width otherwise.
//
// A large progressive photo decoded at 1/8 needs only its first scans (the
// DC coefficients); any larger decode reads every scan, several times the
// work for that picture: on real photos, most of what the twins cost. Its
// twins come from the 1/8 decode already when that is 1.25 times as wide as
// the view picture.

#include "gallery/PictureSizes.h"

#include <cstdint>
#include <span>

namespace pf::gallery {

// The least width, as a multiple of the view picture's, that a twin from the
// 1x picture's decode must have: numerator / denominator.
struct TwinWidthRatio {
    int numerator;
    int denominator;
};
inline constexpr TwinWidthRatio kTwinFromSingleDecode{3, 2};
// The same for the 1/8 decode of a progressive file, which reads its first scans only.
inline constexpr TwinWidthRatio kTwinFromFirstScans{5, 4};

// The twins of sizes (computePictureSizes of trueSize) for the file that
// starts with fileStart (for its format and, for a JPEG, its scales).
PictureSizes twinSizes(std::span<const std::uint8_t> fileStart, PixelSize trueSize,
                       const PictureSizes& sizes);

} // namespace pf::gallery
