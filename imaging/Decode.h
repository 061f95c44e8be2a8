#pragma once
// Decoding a picture by its content (see ImageFormat.h for how the format is
// told). Pure functions: no global state, safe on any thread.

#include "common/Result.h"
#include "imaging/Image.h"
#include "imaging/ImageSize.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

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
// and a WebP for a smaller size (see SizeHint); other formats ignore it. transforms: the colour
// transforms shared by a build's decodes (see ColourTransforms.h); nullptr makes them for this
// decode. notes, when given, learns of an unusable profile. Failure carries a short reason ("not a
// picture in a known format", "PNG: IDAT: CRC error", ...); an unusable profile is no failure.
Result<Image> decodeImage(std::span<const std::uint8_t> bytes, SizeHint hint = {},
                          ColourTransforms* transforms = nullptr, DecodeNotes* notes = nullptr);

// Decodes bytes to the picture as a viewer shows it (as decodeImage) at
// each of sizes (as shown; sides 1..kMaxSide), each the same bytes that
// scaleImage gives from the whole picture. PNG and bitmaps are scaled row by
// row while they decode, so the whole picture is never held (an interlaced
// PNG excepted: see decodeHoldsWholePicture); other formats decode whole, a
// JPEG at the reduced scale and a WebP at the reduced size the largest size
// allows, and are scaled after.
// Failure as decodeImage's, or the reason a picture of a size does not fit
// in memory.
Result<std::vector<Image>> decodeScaled(std::span<const std::uint8_t> bytes,
                                        std::span<const ImageSize> sizes,
                                        ColourTransforms* transforms = nullptr,
                                        DecodeNotes* notes = nullptr);

// Whether decodeScaled holds the whole decoded picture for the file (all
// formats but PNG and bitmaps, and an interlaced PNG); when it does not, it
// holds scaledDecodeBytes beside the file and the scaled pictures. bytes
// need only hold the header.
bool decodeHoldsWholePicture(std::span<const std::uint8_t> bytes);

// The bytes decodeScaled holds beside the file and the scaled pictures, at
// most, for a picture that it decodes row by row: a few rows of the stored
// width for the decoder and each scaler.
std::size_t scaledDecodeBytes(ImageSize stored, std::size_t sizeCount);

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
