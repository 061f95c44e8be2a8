#pragma once
// Windows icon files (ICO): the picture of the first directory entry, either
// an embedded bitmap (colour rows only; the transparency mask is not applied)
// or an embedded PNG (alpha dropped).

#include "common/Result.h"
#include "imaging/Image.h"
#include "imaging/ImageSize.h"

#include <cstdint>
#include <span>

namespace pf::imaging {

// True when the bytes start like an icon file: reserved word 0, type word 1,
// at least one entry.
bool looksLikeIco(std::span<const std::uint8_t> bytes);

Result<Image> decodeIco(std::span<const std::uint8_t> bytes);
Result<ImageSize> probeIco(std::span<const std::uint8_t> bytes);

} // namespace pf::imaging
