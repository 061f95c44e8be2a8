#pragma once
// The ICC profile of a HEIF file's primary picture (its colr box). Its
// orientation is the file's irot and imir boxes, which libheif applies while
// decoding (see HeifCodec.h); the EXIF copy of it inside the file is left
// alone, so the orientation stays 1 here.

#include "imaging/EmbeddedMetadata.h"

#include <cstdint>
#include <span>

namespace pf::imaging {

void readHeifEmbeddedMetadata(std::span<const std::uint8_t> file, EmbeddedMetadata& metadata,
                              ProfileWanted profile);

} // namespace pf::imaging
