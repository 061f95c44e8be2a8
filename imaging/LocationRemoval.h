#pragma once
// Taking the place a photo was taken out of its file: the EXIF GPS tags and
// the XMP exif:GPS* properties go, the rest of the file stays as it is (no
// pixel is decoded or encoded again; only the metadata blocks are written
// anew). exiv2 writes JPEG, PNG and WebP; a HEIF file (read through
// libheif) can only be told to hold a position or not. Safe on any thread.

#include "common/Result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pf::imaging {

// The file without its position. nullopt when it holds none (the file is
// fine as it is; so is a file of no format exiv2 knows); fails, with a reason a user can read, when
// it holds one or may hold one that cannot be removed (a format exiv2 cannot write, a damaged
// metadata block).
Result<std::optional<std::vector<std::uint8_t>>>
withoutLocation(std::span<const std::uint8_t> file);

} // namespace pf::imaging
