#pragma once
// Where a JPEG file may hold the place it was taken, and its removal in
// place (the JPEG row's locationBlocks and removeLocation, FormatTable.h).
//
// Every APP1 segment counts, not only the first of each kind a reader
// takes: each EXIF segment ("Exif\0\0"), each standard XMP packet
// ("http://ns.adobe.com/xap/1.0/\0") and the extended XMP, which a large
// packet continues in segments of its own (Adobe's XMP storage in files,
// JPEG: "http://ns.adobe.com/xmp/extension/\0", a GUID, the full length,
// the piece's offset, the piece), one block per GUID gathered in the order
// of the offsets. Segments are read in front of every scan, between scans
// and after the last, and in a second picture right behind the first (the
// large preview a camera or phone appends after the end marker).

#include "common/Result.h"
#include "imaging/MetadataBlocks.h"

#include <cstdint>
#include <span>
#include <vector>

namespace pf::imaging {

// The EXIF blocks and XMP packets. Fails when extended XMP lacks pieces or
// its pieces overlap: the packet cannot be read whole to be cleaned.
Result<std::vector<MetadataBlock>> jpegLocationBlocks(std::span<const std::uint8_t> file);

// Removes the position from every block in place; the file keeps its size
// and every byte outside the blocks. True when a byte changed.
Result<bool> removeJpegLocation(std::vector<std::uint8_t>& file);

} // namespace pf::imaging
