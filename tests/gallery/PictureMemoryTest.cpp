// The memory a picture is estimated to take while it is made: a PNG or
// bitmap scaled row by row as it decodes counts a few rows, not the whole
// picture; one decoded whole (an interlaced PNG, a picture that keeps its
// size, a JPEG) counts all of it.

#include "gallery/PictureMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace pf::gallery {
namespace {

using Bytes = std::vector<std::uint8_t>;

void putBig32(Bytes& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// The signature and IHDR of an 8-bit RGB PNG: all the estimate reads.
Bytes pngHeader(std::uint32_t side, bool interlaced)
{
    Bytes header = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    header.resize(33, 0);
    putBig32(header, 16, side);
    putBig32(header, 20, side);
    header[24] = 8;
    header[25] = 2;
    header[28] = interlaced ? 1 : 0;
    return header;
}

// A 24-bit bitmap's headers.
Bytes bmpHeader(std::uint32_t side)
{
    Bytes header(54, 0);
    header[0] = 'B';
    header[1] = 'M';
    header[10] = 54;
    header[14] = 40;
    for (int i = 0; i < 4; ++i) {
        header[18 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(side >> (8 * i));
        header[22 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(side >> (8 * i));
    }
    header[26] = 1;
    header[28] = 24;
    return header;
}

TEST(PictureMemory, RowByRowDecodesCountRowsAndWholeDecodesTheWholePicture)
{
    constexpr std::uint32_t kSide = 32767;
    constexpr std::size_t kWhole = std::size_t{kSide} * kSide * 3;
    constexpr std::size_t kFile = 3 << 20;
    GallerySettings scaled;
    scaled.viewSize = ViewSize::W800;
    GallerySettings keptSize = scaled;
    keptSize.viewSize = ViewSize::Original;
    struct Case {
        const char* name;
        Bytes header;
        const GallerySettings& settings;
        bool whole;
    };
    const Case cases[] = {
        {"PNG scaled to the view size", pngHeader(kSide, false), scaled, false},
        {"bitmap scaled to the view size", bmpHeader(kSide), scaled, false},
        {"interlaced PNG: complete only after its last pass", pngHeader(kSide, true), scaled, true},
        {"PNG that keeps its size", pngHeader(kSide, false), keptSize, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::size_t estimate = estimatePictureMemory(test.header, kFile, test.settings);
        if (test.whole) {
            EXPECT_GE(estimate, kWhole);
        } else {
            EXPECT_GE(estimate, kFile + 800 * 800 * 3);
            // The view picture and thumbnail with their 2x twins, and rows:
            // nothing near the whole picture.
            EXPECT_LE(estimate, kFile + (std::size_t{24} << 20));
        }
    }
}

} // namespace
} // namespace pf::gallery
