#pragma once
// Pictures with the statistics of photographs, for the build benchmark:
// smooth colour fields at several scales, fine texture, hard edges between
// regions, and sensor-like grain, so that a JPEG of them is about as large
// (and as slow to decode) as a camera's.

#include "imaging/Image.h"

#include <cstdint>

namespace pf::bench {

imaging::Image photoLike(int width, int height, std::uint32_t seed);

} // namespace pf::bench
