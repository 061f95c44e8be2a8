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

// Decodes bytes of any supported format. The hint asks a JPEG for a reduced
// DCT scale (see SizeHint); other formats ignore it. Failure carries a short
// reason ("not a picture in a known format", "PNG: IDAT: CRC error", ...).
Result<Image> decodeImage(std::span<const std::uint8_t> bytes, SizeHint hint = {});

// Reads the whole file and decodes it.
Result<Image> readImageFile(const std::string& path, SizeHint hint = {});

// The picture's true size from its header alone, without decoding pixels.
// The file form reads only the start of the file (all of it only when the
// header lies further in, as behind a large EXIF block).
Result<ImageSize> probeImageSize(std::span<const std::uint8_t> bytes);
Result<ImageSize> probeImageSize(const std::string& path);

} // namespace pf::imaging
