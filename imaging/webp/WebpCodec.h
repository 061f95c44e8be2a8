#pragma once
// WebP decoding on libwebp: lossy and lossless pictures load as 8-bit RGB,
// alpha dropped like PNG's (a transparent pixel shows the colour stored
// under it). Of an animation the first frame is read, as it stands on the
// canvas once drawn. The EXIF orientation is not applied here: decodeImage
// applies it for every format (see EmbeddedMetadata.h). Errors never print
// and never end the process; a truncated or corrupt file fails.

#include "common/Result.h"
#include "imaging/Image.h"
#include "imaging/ImageSize.h"

#include <cstdint>
#include <span>

namespace pf::imaging {

// True when the bytes start with a RIFF header of form type "WEBP".
bool looksLikeWebp(std::span<const std::uint8_t> bytes);

Result<Image> decodeWebp(std::span<const std::uint8_t> bytes);

// The size as stored (an animation's canvas), from the headers alone.
Result<ImageSize> probeWebp(std::span<const std::uint8_t> bytes);

// The bytes a pixel libwebp holds of its own beside the decoded picture:
// none for a lossy picture (decoded row by row into ours), 4 for a lossless
// one (its ARGB pixels), 8 for an animation (two RGBA canvases).
int webpScratchPerPixel(std::span<const std::uint8_t> bytes);

} // namespace pf::imaging
