#pragma once
// Where a HEIF file may hold the place it was taken, and its removal in
// place (the HEIF row's locationBlocks and removeLocation, FormatTable.h).
// exiv2 0.27 cannot write HEIF, and a rewritten file would move every
// offset its boxes hold; the metadata items are cleaned where they lie
// instead, at their own length.
//
// Every item of the meta box counts, not only those of the primary picture:
// each EXIF item (type "Exif": the offset of its TIFF header, then the
// block) and each XMP item (type "mime", content type
// "application/rdf+xml"), found through the item information box (iinf) and
// located through the item location box (iloc) in the file or in the item
// data box (idat), extent by extent (ISO/IEC 14496-12, 8.11; ISO/IEC
// 23008-12, annex A). The blocks libheif hands out for the primary picture
// are listed too, without a place in the file, so a block this reading
// missed is still judged.

#include "common/Result.h"
#include "imaging/MetadataBlocks.h"

#include <cstdint>
#include <span>
#include <vector>

namespace pf::imaging {

// The EXIF blocks and XMP packets. Fails when the boxes that locate them
// cannot be read, or an item is stored in a way that cannot be cleaned in
// place (compressed, or made of other items).
Result<std::vector<MetadataBlock>> heifLocationBlocks(std::span<const std::uint8_t> file);

// Removes the position from every item in place; the file keeps its size
// and every byte outside the items. True when a byte changed.
Result<bool> removeHeifLocation(std::vector<std::uint8_t>& file);

} // namespace pf::imaging
