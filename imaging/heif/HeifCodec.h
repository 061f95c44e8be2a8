#pragma once
// HEIF decoding on libheif: HEIC from phones and cameras (HEVC data) and
// AVIF (AV1 data in the same container). The primary picture is read as it
// is shown: libheif applies the turn, mirror and crop the file declares
// (irot, imir, clap), and the EXIF orientation a HEIF file may carry merely
// repeats them, so nothing here or in decodeImage applies it again. Samples
// of more than 8 bits are reduced to 8; alpha is dropped like PNG's (a
// transparent pixel shows the colour stored under it). Errors never print
// and never end the process; a truncated or corrupt file fails.

#include "common/Result.h"
#include "imaging/Image.h"
#include "imaging/ImageSize.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pf::imaging {

// The bytes a pixel libheif holds of its own beside the decoded picture at
// most: its planes (up to 16 bits a sample, the colour at full size) and the
// interleaved RGB picture it converts them into, both alive while we copy.
constexpr int kHeifScratchPerPixel = 6 + 3;

// True when the bytes start with an ISO BMFF file type box that names a
// HEIF brand (heic, heix, hevc, hevx, heim, heis, hevm, hevs, mif1, msf1,
// avif, avis) as its major or a compatible brand.
bool looksLikeHeif(std::span<const std::uint8_t> bytes);

Result<Image> decodeHeif(std::span<const std::uint8_t> bytes);

// The size of the primary picture as shown (after a turn by irot), from the
// file's boxes alone: no picture data is decoded.
Result<ImageSize> probeHeif(std::span<const std::uint8_t> bytes);

// The colour profile of the primary picture: its ICC profile (a colr box of
// type prof or rICC), or else one made for the colours its nclx colour box
// names (see ColourDescription.h), as phones name Display P3; nothing when
// the file has neither, its nclx box names sRGB, or it cannot be read; empty
// bytes when it has an ICC profile that cannot be taken out.
std::optional<std::vector<std::uint8_t>> readHeifColourProfile(std::span<const std::uint8_t> bytes);

// The EXIF and XMP blocks of a HEIF file's primary picture, as libheif
// gives them (an EXIF block starts with the 4-byte offset of its TIFF
// header); nullopt when the file cannot be read.
std::optional<std::vector<std::vector<std::uint8_t>>>
readHeifMetadataBlocks(std::span<const std::uint8_t> bytes);

} // namespace pf::imaging
