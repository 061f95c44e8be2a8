#pragma once
// Whether a picture file still holds the place it was taken, judged
// broadly, so that a place the removal missed fails loudly instead of
// passing as clean: every block its format's row lists (MetadataBlocks.h:
// every EXIF block, XMP packet and PNG text key, wherever the format keeps
// them), every XMP packet anywhere in its bytes, whatever holds it, and
// what exiv2 reads from it (EXIF GPS, XMP position properties), a reader
// written apart from ours. Safe on any thread.

#include "common/Result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace pf::imaging {

// What in the file holds a position ("XMP (APP1): drone-dji:GpsLatitude",
// "exiv2: Exif.GPSInfo.GPSLatitude"); nullopt when nothing does. Fails,
// with a reason a user can read, when a part that may hold one cannot be
// read.
Result<std::optional<std::string>> findLocation(std::span<const std::uint8_t> file);

} // namespace pf::imaging
