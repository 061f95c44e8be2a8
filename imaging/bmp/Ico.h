#pragma once
// Windows icon files (ICO): the largest picture the icon holds (an icon
// keeps one picture per size, 16 x 16 up to 256 x 256, and a gallery shows
// it far larger than any of them), either an embedded bitmap (colour rows
// only; the transparency mask is not applied) or an embedded PNG (alpha
// dropped).

#include "common/Result.h"
#include "imaging/Image.h"
#include "imaging/ImageSize.h"

#include <cstdint>
#include <span>

namespace pf::imaging {

// True when the bytes start like an icon file: reserved word 0, type word 1,
// at least one entry.
bool looksLikeIco(std::span<const std::uint8_t> bytes);

// The picture of the entry with the most pixels (of two the same size, the
// one with more bits a pixel, then the first). Entries whose picture cannot
// be read are passed over; when none can, the first entry's reason is the
// failure.
Result<Image> decodeIco(std::span<const std::uint8_t> bytes);
Result<ImageSize> probeIco(std::span<const std::uint8_t> bytes);

} // namespace pf::imaging
