#pragma once
// The position in an EXIF block: its GPS directory (TIFF 6.0 section 2;
// Exif 2.32 section 4.6.3, the GPS Info IFD pointer, tag 0x8825), found
// from every directory a reader follows: the first directory and those
// chained after it, the Exif and interoperability directories and the
// SubIFDs.
//
// Removing it keeps every other byte where it is, so that a block inside a
// container (a HEIF item, a WebP chunk) keeps its size and every offset
// that points into it or past it stays valid:
//
//   directory holding the pointer      before: n | e1 | GPS | e3 | next
//                                      after:  n-1 | e1 | e3 | next | 0..0
//   GPS directory and its values       zeroed
//
// Pure: safe on any thread, reads and writes only inside the block.

#include "common/Result.h"

#include <cstdint>
#include <span>

namespace pf::imaging {

// Whether the block points to a GPS directory. The block is the TIFF
// structure, with or without up to 16 bytes in front ("Exif\0\0"); one
// without a TIFF header holds nothing a reader finds, so no position.
bool exifHoldsLocation(std::span<const std::uint8_t> block);

// Removes every pointer to a GPS directory and zeroes the directories they
// point to and the values those hold, in place. True when something was
// removed. Fails, with the block untouched, when the removal would wipe
// bytes that other directories or values use, or the directory holding a
// pointer is cut short: such a block is damaged and no copy is safe.
Result<bool> removeExifLocation(std::span<std::uint8_t> block);

} // namespace pf::imaging
