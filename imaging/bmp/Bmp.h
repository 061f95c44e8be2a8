#pragma once
// Windows bitmap files: our own reader and the 24-bit writer.
//
// The reader takes 1, 2, 4, 8, 16, 24 and 32 bits per pixel, RLE4 and RLE8,
// bottom-up and top-down rows, bit-field masks (BI_BITFIELDS and
// BI_ALPHABITFIELDS, in the header or after it), and the OS/2 core header.
// Alpha is dropped. Pixels an RLE stream leaves out stay black.

#include "common/Result.h"
#include "imaging/Image.h"
#include "imaging/ImageSize.h"
#include "imaging/RowReceiver.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pf::imaging {

// True when the bytes start like a bitmap file ("BM").
bool looksLikeBmp(std::span<const std::uint8_t> bytes);

// Decodes a complete bitmap file held in memory.
Result<Image> decodeBmp(std::span<const std::uint8_t> bytes);

// The same, handing the rows to receiver one by one in the order the file
// stores them (bottom-up in most files), so the whole picture is never held
// here: only one row of pixels beside the file.
Status decodeBmpRows(std::span<const std::uint8_t> bytes, RowReceiver& receiver);

// The size the bitmap file's header declares, without decoding pixels.
Result<ImageSize> probeBmp(std::span<const std::uint8_t> bytes);

// A 24-bit uncompressed bitmap file: 54-byte header, rows bottom-up in
// blue-green-red, each padded with zero bytes to a multiple of 4 bytes.
// A 1 x 1 picture gives 58 bytes. Fails only when memory runs out.
Result<std::vector<std::uint8_t>> encodeBmp(const Image& image);

// encodeBmp written to path (created or replaced).
Status writeBmpFile(const std::string& path, const Image& image);

namespace detail {

// A device-independent bitmap as stored inside an icon: the info header at
// the start of dib, the palette after it, the pixels right after the
// palette. The header's height counts the colour rows and the mask rows;
// only the colour rows (half the height) are decoded.
Result<Image> decodeIconDib(std::span<const std::uint8_t> dib);
Result<ImageSize> probeIconDib(std::span<const std::uint8_t> dib);

} // namespace detail
} // namespace pf::imaging
