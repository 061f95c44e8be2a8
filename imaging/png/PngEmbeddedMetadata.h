#pragma once
// The EXIF orientation and ICC profile of a PNG: its eXIf chunk and its
// iCCP chunk (a name, then the profile compressed with zlib), both of which
// stand in front of the image data.

#include "imaging/EmbeddedMetadata.h"

#include <cstdint>
#include <span>

namespace pf::imaging {

// Fills in what the chunks in front of the first IDAT hold. A profile whose
// stream does not inflate (or inflates beyond kMaxProfileBytes) counts as
// present but unusable (empty bytes).
void readPngEmbeddedMetadata(std::span<const std::uint8_t> file, EmbeddedMetadata& metadata,
                             ProfileWanted profile);

} // namespace pf::imaging
