#pragma once
// Taking the place a photo was taken out of its file, for the copies a
// gallery offers for download. Every place a reader finds one goes: the
// EXIF GPS directories of every EXIF block, the position properties of
// every XMP packet (standard and extended, exif:GPS* and drone makers',
// IPTC Extension and Darwin Core ones: LocationProperties.h) and PNG's text
// properties that name a position. The removal works in place, on the
// metadata blocks alone (MetadataBlocks.h and each format's row): no pixel
// is decoded or encoded again, and the picture data, every other tag and
// every offset stay byte for byte. JPEG, PNG, WebP and HEIF are cleaned
// so.
//
// A file leaves here only after it was read again with the broad check of
// LocationScan.h: a position the removal missed fails instead of being
// passed on. Safe on any thread.

#include "common/Result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pf::imaging {

// The file without its position. nullopt when it holds none (the file is
// fine as it is; so is a file of a format that holds no metadata); fails,
// with a reason a user can read, when it holds one or may hold one that
// cannot be removed (a damaged block, a format that cannot be cleaned).
Result<std::optional<std::vector<std::uint8_t>>>
withoutLocation(std::span<const std::uint8_t> file);

} // namespace pf::imaging
