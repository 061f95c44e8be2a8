#pragma once
// Decoding a picture by its content (see ImageFormat.h for how the format is
// told). Pure functions: no global state, safe on any thread.

#include "common/Result.h"
#include "imaging/Image.h"
#include "imaging/ImageSize.h"

#include <cstdint>
#include <span>
#include <string>

namespace pf::imaging {

class ColourTransforms;

// What a decode found beside the pixels.
struct DecodeNotes {
    // Why the file's colour profile could not be used (its values were then
    // taken as sRGB); empty when it has none or it was used.
    std::string unusableProfile;
};

// Decodes bytes of any supported format to the picture as a viewer shows
// it: the EXIF orientation applied, and the colours of an embedded ICC
// profile converted to sRGB (see ColourProfile.h); a picture without them
// comes out exactly as stored. The hint asks a JPEG for a reduced DCT scale
// (see SizeHint); other formats ignore it. transforms: the colour transforms
// shared by a build's decodes (see ColourTransforms.h); nullptr makes them
// for this decode. notes, when given, learns of an unusable profile. Failure
// carries a short reason ("not a picture in a known format", "PNG: IDAT: CRC
// error", ...); an unusable profile is no failure.
Result<Image> decodeImage(std::span<const std::uint8_t> bytes, SizeHint hint = {},
                          ColourTransforms* transforms = nullptr, DecodeNotes* notes = nullptr);

// Reads the whole file and decodes it.
Result<Image> readImageFile(const std::string& path, SizeHint hint = {});

// The picture's true size from its header alone, without decoding pixels.
// The file form reads only the start of the file (all of it only when the
// header lies further in, as behind a large EXIF block).
Result<ImageSize> probeImageSize(std::span<const std::uint8_t> bytes);
Result<ImageSize> probeImageSize(const std::string& path);

// The bytes a decoder holds of its own beside the decoded picture of size at
// its peak (libheif's planes; libwebp's lossless pixels and animation
// canvases); 0 for formats that decode into the picture directly or, as
// JPEG, hold buffers that the caller estimates itself. For estimates of a
// build's memory: bytes need only hold the header.
std::size_t decoderScratchBytes(std::span<const std::uint8_t> bytes, ImageSize size);

} // namespace pf::imaging
