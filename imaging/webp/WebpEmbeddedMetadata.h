#pragma once
// The EXIF orientation and ICC profile of a WebP: its EXIF and ICCP chunks.

#include "imaging/EmbeddedMetadata.h"

#include <cstdint>
#include <span>

namespace pf::imaging {

// Fills in what the file's chunks hold, up to the first chunk that runs past
// the end of the bytes. A profile beyond kMaxProfileBytes counts as present
// but unusable (empty bytes).
void readWebpEmbeddedMetadata(std::span<const std::uint8_t> file, EmbeddedMetadata& metadata,
                              ProfileWanted profile);

} // namespace pf::imaging
