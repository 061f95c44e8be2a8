#pragma once
// Source pictures for the build tests, made in memory and written as JPEG,
// PNG or BMP files.

#include "imaging/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pf::gallery::testing {

// A picture with smooth ramps and a few hard edges, different for each seed.
imaging::Image samplePicture(int width, int height, int seed = 0);

std::vector<std::uint8_t> jpegFile(const imaging::Image& picture, int quality = 9);
// The same as a progressive JPEG (libjpeg's own scan script, the one
// cameras' and editors' progressive files mostly follow).
std::vector<std::uint8_t> progressiveJpegFile(const imaging::Image& picture, int quality = 9);
std::vector<std::uint8_t> pngFile(const imaging::Image& picture);
std::vector<std::uint8_t> bmpFile(const imaging::Image& picture);

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readFile(const std::string& path);

} // namespace pf::gallery::testing
