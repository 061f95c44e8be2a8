#pragma once
// Turning a JPEG file's bytes without re-encoding (libturbojpeg's lossless
// transforms), and carrying a JPEG's metadata over into a re-encoded one.
//
// A caller saving a turned picture over its file first tries
// turnJpegLosslessly; when it answers NotPerfect (the picture's sides are not
// whole multiples of its MCU block, so the edge blocks could not move
// exactly), it decodes, turns and re-encodes at top quality and copies the
// metadata with readJpegMetadata / insertJpegMetadata instead.

#include "common/Result.h"
#include "imaging/Orientation.h"

#include <cstdint>
#include <span>
#include <vector>

namespace pf::imaging {

enum class LosslessTurnOutcome {
    Turned,     // bytes holds the turned file
    NotPerfect, // a lossless turn would crop or distort the edge blocks; bytes is empty
};

struct LosslessTurn {
    LosslessTurnOutcome outcome = LosslessTurnOutcome::NotPerfect;
    std::vector<std::uint8_t> bytes;
};

// Turns the JPEG clockwise by angleDegrees (normalised: 450 acts as 90, -90
// as 270). All markers are kept; the EXIF orientation tag, when present, is
// set to 1 (the pixels now stand the way they should be shown). Angle 0
// gives the same bytes with that tag reset. Fails for data that is not a
// JPEG, an angle that is not a multiple of 90, or a libjpeg-turbo error.
// The stored pixels are turned; the tag's own orientation is not looked at.
Result<LosslessTurn> turnJpegLosslessly(std::span<const std::uint8_t> jpeg, int angleDegrees);

// The same for any of the eight mirror-and-turn transforms: the stored
// pixels are moved as transform says, and the orientation tag set to 1.
Result<LosslessTurn> transformJpegLosslessly(std::span<const std::uint8_t> jpeg,
                                             PixelTransform transform);

// The metadata segments worth keeping when a JPEG is re-encoded: APP1 EXIF,
// APP2 ICC profile (all its chunks) and COM, each a complete marker segment
// (FF xx, length, payload), in file order.
struct JpegMetadata {
    std::vector<std::vector<std::uint8_t>> segments;
    bool empty() const { return segments.empty(); }
};

// Reads the metadata segments in front of the first scan. Fails only when
// the bytes are not a JPEG or its markers run past the end.
Result<JpegMetadata> readJpegMetadata(std::span<const std::uint8_t> jpeg);

// A copy of encoded (a JPEG, typically from encodeJpeg) with the segments
// inserted after its start marker and JFIF header; in an EXIF segment the
// orientation tag is set to 1.
Result<std::vector<std::uint8_t>> insertJpegMetadata(std::span<const std::uint8_t> encoded,
                                                     const JpegMetadata& metadata);

// Sets the orientation tag (0x0112) of every EXIF segment of the JPEG to 1,
// in place. True when a tag was found (and set); the file is not resized.
bool resetExifOrientation(std::vector<std::uint8_t>& jpeg);

} // namespace pf::imaging
