#pragma once
// How much memory making one picture's view picture and thumbnail takes, so
// the build can bound what its pictures in work hold together.

#include "gallery/GallerySettings.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace pf::gallery {

// The bytes a picture holds at its peak while it is made: the whole file,
// the decoded picture (at the reduced scale the view size allows a JPEG or a
// still WebP; a few rows for a PNG or bitmap scaled row by row as it decodes) with what its
// decoder holds beside it (imaging::decoderScratchBytes),
// libjpeg's coefficient buffer for JPEGs stored in several scans
// (progressive ones above all, whose coefficients are all kept until the last
// scan), and the scaled copies. fileStart is the start of the file (its
// header); fileSize its whole length. A header that cannot be read gives the
// file size alone: such a picture fails early.
std::size_t estimatePictureMemory(std::span<const std::uint8_t> fileStart, std::uint64_t fileSize,
                                  const GallerySettings& settings);

} // namespace pf::gallery
