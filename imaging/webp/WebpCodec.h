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

// With a hint (see SizeHint), a still picture comes out at
// webpDecodedSize: libwebp scales it while it decodes, so a large lossy
// picture never takes its full size in memory (a lossless one still takes
// libwebp's own pixels, see webpScratchPerPixel). An animation's first frame
// comes out whole.
Result<Image> decodeWebp(std::span<const std::uint8_t> bytes, SizeHint hint = {});

// The size a still WebP of size stored comes out at for the hint: the
// smallest of its shape that covers the hint, never larger than stored.
ImageSize webpDecodedSize(ImageSize stored, SizeHint hint);

// True when the bytes (their headers suffice) hold a still picture, which
// decodeWebp scales while it decodes.
bool webpScalesWhileDecoding(std::span<const std::uint8_t> bytes);

// The size as stored (an animation's canvas), from the headers alone.
Result<ImageSize> probeWebp(std::span<const std::uint8_t> bytes);

// The bytes a pixel libwebp holds of its own beside the decoded picture:
// none for a lossy picture (decoded row by row into ours), 4 for a lossless
// one (its ARGB pixels), 8 for an animation (two RGBA canvases).
int webpScratchPerPixel(std::span<const std::uint8_t> bytes);

} // namespace pf::imaging
