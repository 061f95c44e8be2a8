#pragma once
// Turning a PNG file by quarter turns without losing anything the file holds:
// the samples are turned as they are stored (palette indices, grey, alpha,
// 16-bit samples and bit depths below 8 stay as they were), and the chunks
// that describe the picture are written again: palette and transparency,
// colour space (gAMA, cHRM, sRGB, iCCP, sBIT), background, histogram,
// suggested palettes, texts, EXIF (orientation set to 1), the pixel density
// (its x and y swapped by a quarter turn) and every unknown chunk marked
// safe to copy. Chunks tied to the old pixel layout or time (tIME, oFFs,
// pCAL, sCAL, and unknown chunks not safe to copy) are left out, as the PNG
// standard (ISO/IEC 15948, section 14.2) asks of an editor that changes the
// image data.

#include "common/Result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace pf::imaging {

// The PNG in bytes turned clockwise by angleDegrees (normalised: 450 acts as
// 90, -90 as 270). Fails for data that is not a readable PNG, an angle that
// is not a multiple of 90, or a lack of memory.
Result<std::vector<std::uint8_t>> turnPng(std::span<const std::uint8_t> png, int angleDegrees);

} // namespace pf::imaging
