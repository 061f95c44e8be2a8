#pragma once
// The EXIF orientation and ICC profile of a JPEG: the APP1 segment that
// opens with "Exif\0\0" (the first one counts) and the APP2 "ICC_PROFILE"
// chunks, gathered in the order of their numbers (ICC.1, annex B.4).

#include "imaging/EmbeddedMetadata.h"

#include <cstdint>
#include <span>

namespace pf::imaging {

// Fills in what the segments in front of the first scan hold; segments past
// damage are not read. A profile counts as present but unusable (empty
// bytes) when a chunk is missing, repeated or numbered against the count.
void readJpegEmbeddedMetadata(std::span<const std::uint8_t> file, EmbeddedMetadata& metadata,
                              ProfileWanted profile);

} // namespace pf::imaging
