#pragma once
// PNG decoding on libpng. Every colour type, bit depth and interlace method
// loads as 8-bit RGB: palettes and grey are expanded, 16-bit samples reduced
// to 8 bits, and alpha dropped, not blended (a transparent pixel shows the
// colour stored under it). Gamma and background chunks are ignored. Errors
// never print and never end the process; a truncated or corrupt file fails.

#include "common/Result.h"
#include "imaging/Image.h"
#include "imaging/ImageSize.h"
#include "imaging/RowReceiver.h"

#include <cstdint>
#include <span>

namespace pf::imaging {

// True when the bytes start with the 8-byte PNG signature.
bool looksLikePng(std::span<const std::uint8_t> bytes);

Result<Image> decodePng(std::span<const std::uint8_t> bytes);

// The same, handing the rows to receiver top-down as libpng reads them: only
// libpng's own rows are held beside the file. An interlaced file is read whole
// first (its rows are complete only after the last pass) and then handed on.
Status decodePngRows(std::span<const std::uint8_t> bytes, RowReceiver& receiver);

// True when decodePngRows holds no whole picture for the file: it is not
// interlaced. bytes need only hold the header.
bool pngReadsRowByRow(std::span<const std::uint8_t> bytes);

// The size in the IHDR chunk, which must follow the signature.
Result<ImageSize> probePng(std::span<const std::uint8_t> bytes);

} // namespace pf::imaging
