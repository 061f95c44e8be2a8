#pragma once
// JPEG decoding and encoding on libjpeg's 6b interface (libjpeg-turbo).
//
// Errors never print and never end the process: they abandon the operation
// and come back as a Result with libjpeg's own message.

#include "common/Result.h"
#include "imaging/Image.h"
#include "imaging/ImageSize.h"
#include "imaging/InkConversion.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pf::imaging {

// True when the bytes start with the JPEG start-of-image marker (FF D8).
bool looksLikeJpeg(std::span<const std::uint8_t> bytes);

// Decodes a JPEG held in memory to RGB.
// - Greyscale gives equal red, green and blue; CMYK and YCCK (Adobe's
//   inverted CMYK included) are converted to RGB, through inks when given
//   and it accepts the file.
// - Progressive and arithmetic-coded files decode; 12-bit files do not.
// - Data that ends early decodes as far as it goes: libjpeg supplies an
//   end-of-image marker and the rest of the picture is filled from what was
//   read (the premature-end behaviour), and the result is a success.
// - A side above 32767, or a picture that would not fit in memory, is refused
//   right after the header is read, before pixel memory is taken.
// - hint: decode at the smallest scale M/8 (M = 1..8) whose output is at least
//   hint.minWidth x hint.minHeight; the output size is ceil(side * M / 8).
//   A progressive file decoded at 1/8 is read without the AC scans of the
//   components whose pixels come from the DC coefficient alone; the pixels
//   are the same as with every scan read.
Result<Image> decodeJpeg(std::span<const std::uint8_t> bytes, SizeHint hint = {},
                         InkConversion* inks = nullptr);

// The size the frame header declares, read by walking the markers only.
Result<ImageSize> probeJpeg(std::span<const std::uint8_t> bytes);

// The bytes of the whole-image coefficient buffer libjpeg keeps while it
// decodes this JPEG: 0 for a single-scan file (all components in one scan,
// not progressive), otherwise every coefficient of every 8 x 8 block of every
// component, 2 bytes each (also when a decode at 1/8 leaves the AC scans
// out: libjpeg keeps the whole buffer for every progressive file). Reads the
// headers only; fails when the bytes end before the first scan header or
// hold no frame header.
Result<std::size_t> jpegCoefficientBufferBytes(std::span<const std::uint8_t> bytes);

// True when the frame header marks a progressive file; false for any other
// file, and when the bytes end before the frame header.
bool isProgressiveJpeg(std::span<const std::uint8_t> bytes);

// The DCT scale numerator M (1..8, denominator 8) that decodeJpeg picks for a
// picture of the given true size and the hint.
int jpegScaleFor(ImageSize trueSize, SizeHint hint);

// Encodes with libjpeg's default parameters (JFIF, 2x2 chroma subsampling,
// standard Huffman tables, baseline or extended sequential, integer slow
// DCT) at libjpeg quality 10 x quality, quality clamped to 0..10 first
// (libjpeg raises 0 to 1). Fails on an empty picture or a libjpeg error.
Result<std::vector<std::uint8_t>> encodeJpeg(const Image& image, int quality);

// encodeJpeg written to path (created or replaced).
Status writeJpegFile(const std::string& path, const Image& image, int quality);

} // namespace pf::imaging
