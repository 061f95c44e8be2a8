#pragma once
// Where a PNG file may hold the place it was taken, and its removal (the PNG
// row's locationBlocks and removeLocation, FormatTable.h). Every chunk up
// to the end marker counts, in front of the image data and behind it:
//
// - eXIf: an EXIF block, cleaned in place;
// - text chunks (tEXt, zTXt, iTXt; PNG 11.3.4) keyed "XML:com.adobe.xmp"
//   (an XMP packet) or "Raw profile type exif", "Raw profile type APP1" and
//   "Raw profile type xmp", the hexadecimal form ImageMagick and exiv2 write
//   ("\n" name "\n" length "\n" hex digits): their content is cleaned at its
//   own length and the chunk written again, compressed as it was;
// - text chunks whose key names a position (ImageMagick's
//   "exif:GPSLatitude"), which go whole.
//
// The image data and every other chunk stay byte for byte; a rewritten
// chunk gets its new CRC.

#include "common/Result.h"
#include "imaging/MetadataBlocks.h"

#include <cstdint>
#include <span>
#include <vector>

namespace pf::imaging {

// The EXIF blocks, XMP packets and the keys of all text chunks. Fails when
// a chunk that holds EXIF or XMP does not inflate or its hexadecimal form
// is damaged.
Result<std::vector<MetadataBlock>> pngLocationBlocks(std::span<const std::uint8_t> file);

// Rewrites file without its position. True when it changed.
Result<bool> removePngLocation(std::vector<std::uint8_t>& file);

} // namespace pf::imaging
