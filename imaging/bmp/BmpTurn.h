#pragma once
// Turning a bitmap file: every pixel moved to its place and the picture
// written again as a 24-bit bitmap (see encodeBmp).

#include "common/Result.h"
#include "imaging/TurnedPicture.h"

#include <cstdint>
#include <span>

namespace pf::imaging {

// The bitmap in bytes turned clockwise by angle (0, 90, 180 or 270). Fails
// for a bitmap that does not decode, or for a lack of memory.
Result<TurnedPicture> turnBmp(std::span<const std::uint8_t> bytes, int angle);

} // namespace pf::imaging
