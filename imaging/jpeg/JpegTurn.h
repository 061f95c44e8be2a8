#pragma once
// Turning a JPEG file as its picture is shown (see TurnedPicture.h): in the
// compressed domain when its blocks allow, otherwise decoded, turned and
// encoded again at the top quality with its metadata carried over.

#include "common/Result.h"
#include "imaging/TurnedPicture.h"

#include <cstdint>
#include <span>

namespace pf::imaging {

// The JPEG in bytes turned clockwise by angle (0, 90, 180 or 270), its EXIF
// orientation applied with the turn and set to 1. Fails with libjpeg's or
// libturbojpeg's reason, or for a lack of memory.
Result<TurnedPicture> turnJpeg(std::span<const std::uint8_t> bytes, int angle);

} // namespace pf::imaging
