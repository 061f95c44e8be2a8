#pragma once
// The blocks of a picture file that may hold the place it was taken: its
// EXIF blocks, its XMP packets and, in PNG, the keys of its text chunks.
// Each format's row in the format table lists its own (FormatTable.h,
// locationBlocks); the position is judged here, for every format alike, and
// in a format whose blocks lie in the file as they are (JPEG, WebP, HEIF)
// it is removed here too, in place:
//
//   file   ... [ piece 1 ] ...... [ piece 2 ] ...
//                  \                 /
//   block      [ piece 1 | piece 2 ]     gathered, cleaned at its own
//                                        length, written back piece by piece
//
// Pure: safe on any thread.

#include "common/Result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pf::imaging {

enum class MetadataKind {
    Exif,    // a TIFF structure (ExifLocation.h)
    Xmp,     // an XMP packet (XmpLocation.h)
    TextKey, // the key of a text property (LocationProperties.h)
};

// Where a block's bytes lie in the file.
struct BlockPiece {
    std::size_t offset = 0;
    std::size_t size = 0;
};

struct MetadataBlock {
    MetadataKind kind = MetadataKind::Exif;
    // What the block is, for a reason a user reads ("APP1-EXIF", "iTXt
    // XML:com.adobe.xmp").
    std::string where;
    // Its content: the pieces gathered, or what a format decoded (an
    // inflated text), or a text property's key.
    std::vector<std::uint8_t> bytes;
    // The pieces of the file that hold bytes, in order; empty for a block
    // the file does not hold as it is.
    std::vector<BlockPiece> pieces;
};

// The content of the pieces, in order. The pieces lie inside file.
std::vector<std::uint8_t> gatherPieces(std::span<const std::uint8_t> file,
                                       const std::vector<BlockPiece>& pieces);

// What in the block holds a position ("EXIF GPS", "exif:GPSLatitude");
// nullopt when nothing does.
std::optional<std::string> blockLocation(const MetadataBlock& block);

// Removes the position from each EXIF and XMP block that holds one, in
// place: the block's content is cleaned at its own length and written back
// over its pieces. True when a byte changed. Fails when an EXIF block is
// damaged (ExifLocation.h); file may then hold some blocks cleaned.
Result<bool> removeLocationInPlace(std::span<std::uint8_t> file,
                                   const std::vector<MetadataBlock>& blocks);

} // namespace pf::imaging
