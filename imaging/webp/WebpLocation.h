#pragma once
// Where a WebP file may hold the place it was taken, and its removal in
// place (the WebP row's locationBlocks and removeLocation, FormatTable.h):
// its EXIF and "XMP " chunks (the extended WebP container's RIFF layout), each cleaned at its own
// length, so that the RIFF sizes stay. exiv2 0.27 cannot write a WebP file that holds XMP.

#include "common/Result.h"
#include "imaging/MetadataBlocks.h"

#include <cstdint>
#include <span>
#include <vector>

namespace pf::imaging {

// The EXIF blocks and XMP packets, up to the first chunk that runs past the
// end of the file.
Result<std::vector<MetadataBlock>> webpLocationBlocks(std::span<const std::uint8_t> file);

// Removes the position from every chunk in place; the file keeps its size
// and every byte outside the chunks. True when a byte changed.
Result<bool> removeWebpLocation(std::vector<std::uint8_t>& file);

} // namespace pf::imaging
