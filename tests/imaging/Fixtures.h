#pragma once
// Pictures for the imaging tests, made in memory: patterns as Image values,
// and JPEG and PNG files written with libjpeg and libpng directly so the
// decoders are checked against files our own encoder cannot make.

#include "imaging/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pf::imaging::testing {

using Bytes = std::vector<std::uint8_t>;

// Smooth colour ramps: red grows to the right, green downwards, blue along
// the diagonal. Survives JPEG with small errors.
Image gradient(int width, int height);

// A picture of one colour.
Image filled(int width, int height, Rgb colour);

// A picture where every pixel differs from its neighbours (for exact checks).
Image distinctPixels(int width, int height);

// Largest absolute channel difference between two same-sized pictures.
int maxDifference(const Image& a, const Image& b);

// One scan of a progressive file (ITU-T T.81, G.1.1): the components by
// index, the spectral band first..last and the successive approximation bit
// positions high (Ah) and low (Al).
struct JpegScan {
    std::vector<int> components;
    int first = 0, last = 0, high = 0, low = 0;
};

struct JpegOptions {
    int components = 3;            // 1 grey, 3 RGB, 4 CMYK
    bool progressive = false;      // libjpeg's own scan script, the one jpegtran uses
    std::vector<JpegScan> scans{}; // a scan script of our own instead
    int lumaSampling = 2; // for RGB: 2 stores the colour at half size (4:2:0), 1 whole (4:4:4)
    bool arithmetic = false;
    bool adobeMarker = true; // for 4 components: write Adobe's marker (inverted inks)
    int quality = 95;
};

// samples: width * height * components bytes, rows top-down.
Bytes makeJpeg(int width, int height, const Bytes& samples, const JpegOptions& options = {});
Bytes makeJpeg(const Image& image, const JpegOptions& options = {});

struct PngOptions {
    int colourType = 2; // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::uint8_t> palette{};      // RGB triples for colour type 3
    std::vector<std::uint8_t> transparency{}; // tRNS bytes, when not empty
};

// samples: one value per channel (0..2^depth-1), rows top-down.
Bytes makePng(int width, int height, const std::vector<int>& samples, const PngOptions& options);

// An 8-bit RGB PNG of the picture, exactly.
Bytes makePng(const Image& image);

// A HEIC (HEVC) or AVIF (AV1) file of the picture written with libheif,
// stored losslessly as RGB with an nclx colour box of these ITU-T H.273
// colour primaries and transfer characteristics; empty when libheif has no
// encoder for it.
struct HeifOptions {
    bool avif = false;
    int primaries = 2;
    int transfer = 2;
};
Bytes makeHeif(const Image& image, const HeifOptions& options);

// The HEIF file with an nclx colour box (ISO/IEC 23008-12, 6.5.5) of these
// codes added to its properties and given to every item, the picture data
// moved along. libheif writes the codes of a HEIC only into its HEVC stream,
// where phones also put a colour box; this makes the box.
Bytes withNclxBox(const Bytes& heif, int primaries, int transfer);

// The picture a camera stores so that the EXIF orientation (1..8) shows
// upright: the pixels placed after the EXIF standard's description of each
// value, independent of the code under test.
Image storedWithOrientation(const Image& upright, int orientation);

Bytes readBytes(const std::string& path);
void writeBytes(const std::string& path, const Bytes& bytes);

// A fresh empty folder under the test temp folder, removed by the caller.
std::string makeTempFolder();

} // namespace pf::imaging::testing
