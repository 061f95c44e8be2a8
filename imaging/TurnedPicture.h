#pragma once
// Turning an encoded picture file by quarter turns and keeping its format:
// what a user gets when a turned picture is saved over its source file.
//
// The picture is turned as it is shown: a file with an EXIF orientation has
// its stored pixels moved by that orientation and the turn together, and is
// written with orientation 1, so that it shows the upright picture turned by
// the angle.
//
// - JPEG stays JPEG. It is turned losslessly in the compressed domain when
//   its sides are whole multiples of its block size for that turn; otherwise
//   it is decoded, turned and encoded again at the top quality (10), with its
//   EXIF, ICC profile and comments carried over. Either way an EXIF
//   orientation tag is set to 1, since the pixels now stand upright.
// - PNG stays PNG, turned sample for sample with its chunks (see PngTurn.h).
// - BMP stays BMP: turned pixel for pixel and written as a 24-bit bitmap.
// WebP and HEIF are refused with a reason of their own, as no writer for
// them exists yet; any other content (an icon, an unknown format) is refused
// as not turnable. Each format's row in the format table (FormatTable.h)
// says how it turns or why it cannot.
//
// A pure function on bytes: the caller reads the file and replaces it.

#include "common/Result.h"
#include "imaging/ImageFormat.h"

#include <cstdint>
#include <span>
#include <vector>

namespace pf::imaging {

struct TurnedPicture {
    std::vector<std::uint8_t> bytes;        // the whole turned file
    ImageFormat format = ImageFormat::Jpeg; // always that of the source
    // True when every pixel value of the source survives exactly (a JPEG
    // turned in the compressed domain, any PNG or BMP); false for a JPEG
    // that had to be encoded again.
    bool lossless = false;
};

// The picture in bytes turned clockwise by angleDegrees (normalised: 450
// acts as 90, -90 as 270). Fails with a reason for an angle that is not a
// multiple of 90, content that is not a readable JPEG, PNG or BMP (WebP and
// HEIF: Reason::TurnedFormatNotWritable), or a lack of memory.
Result<TurnedPicture> turnEncodedPicture(std::span<const std::uint8_t> bytes, int angleDegrees);

} // namespace pf::imaging
