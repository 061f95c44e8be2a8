// Pictures are decoded as a viewer shows them: the EXIF orientation, read
// from a JPEG's APP1 segment, a PNG's eXIf chunk or a WebP's EXIF chunk, is
// applied, and every size follows the shown picture. A damaged tag never
// stops a picture.

#include "tests/imaging/Fixtures.h"
#include "tests/support/EncodedByTools.h"
#include "tests/support/TaggedPictures.h"

#include "imaging/Decode.h"
#include "imaging/Orientation.h"
#include "imaging/jpeg/JpegCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

namespace pf::imaging {
namespace {

using pf::testing::exifBlock;
using pf::testing::withExif;
using pf::testing::withPngChunk;
using testing::Bytes;

// The upright picture: 3 x 2 blocks of 16 pixels, each its own colour, so a
// block in the wrong place or a mirror shows at once.
constexpr int kBlock = 16;
constexpr Rgb kColours[2][3] = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
                                {{255, 255, 0}, {255, 0, 255}, {0, 255, 255}}};

Image uprightPicture()
{
    Image image(3 * kBlock, 2 * kBlock);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, kColours[y / kBlock][x / kBlock]);
    return image;
}

// The JPEG with bytes put in right behind its start marker, in front of its
// first segment. libjpeg skips them on its way to the next marker, so they
// must not hide the segment behind them either.
Bytes withBytesAfterStart(Bytes jpeg, const Bytes& extra)
{
    jpeg.insert(jpeg.begin() + 2, extra.begin(), extra.end());
    return jpeg;
}

// The WebP with a chunk of odd length (3 bytes and the padding byte that
// keeps the next chunk at an even offset) right in front of its EXIF chunk:
// a reader that forgets the padding misses the EXIF chunk behind it.
Bytes withOddChunkBeforeExif(Bytes webp)
{
    std::size_t at = 12;
    while (at + 8 <= webp.size() && std::memcmp(webp.data() + at, "EXIF", 4) != 0) {
        const std::size_t size = webp[at + 4] | webp[at + 5] << 8 | webp[at + 6] << 16 |
                                 static_cast<std::size_t>(webp[at + 7]) << 24;
        at += 8 + size + (size & 1);
    }
    const Bytes chunk = {'X', 'T', 'R', 'A', 3, 0, 0, 0, 'o', 'd', 'd', 0};
    webp.insert(webp.begin() + static_cast<long>(std::min(at, webp.size())), chunk.begin(),
                chunk.end());
    const std::size_t riffSize = webp.size() - 8;
    for (std::size_t i = 0; i < 4; ++i)
        webp[4 + i] = static_cast<std::uint8_t>(riffSize >> (8 * i));
    return webp;
}

// The colour at the centre of each block of the shown picture is that
// block's colour (within the JPEG's error).
void expectUprightBlocks(const Image& shown, int tolerance)
{
    ASSERT_EQ(shown.width(), 3 * kBlock);
    ASSERT_EQ(shown.height(), 2 * kBlock);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column) {
            const Rgb got = shown.pixel(column * kBlock + kBlock / 2, row * kBlock + kBlock / 2);
            const Rgb want = kColours[row][column];
            SCOPED_TRACE("block " + std::to_string(column) + "," + std::to_string(row));
            EXPECT_NEAR(got.r, want.r, tolerance);
            EXPECT_NEAR(got.g, want.g, tolerance);
            EXPECT_NEAR(got.b, want.b, tolerance);
        }
}

TEST(Orientation, EveryOrientationShowsTheStoredPictureUpright)
{
    struct Container {
        const char* name;
        std::function<Bytes(const Image&, int)> make;
        int tolerance;
    };
    const Container containers[] = {
        {"JPEG, EXIF little-endian",
         [](const Image& stored, int o) {
             return withExif(testing::makeJpeg(stored), exifBlock(o));
         },
         40},
        {"JPEG, EXIF big-endian",
         [](const Image& stored, int o) {
             return withExif(testing::makeJpeg(stored), exifBlock(o, true));
         },
         40},
        {"JPEG, a stray byte in front of the APP1",
         [](const Image& stored, int o) {
             return withBytesAfterStart(withExif(testing::makeJpeg(stored), exifBlock(o)), {0x2A});
         },
         40},
        {"JPEG, a stuffed zero and fill bytes in front of the APP1",
         [](const Image& stored, int o) {
             return withBytesAfterStart(withExif(testing::makeJpeg(stored), exifBlock(o)),
                                        {0xFF, 0x00, 0xFF, 0xFF});
         },
         40},
        {"WebP EXIF behind a chunk of odd length",
         [](const Image& stored, int o) {
             return withOddChunkBeforeExif(pf::testing::webpWithExif(
                 pf::testing::webpFrom(testing::makePng(stored), "-lossless"), exifBlock(o)));
         },
         0},
        {"PNG eXIf",
         [](const Image& stored, int o) {
             return withPngChunk(testing::makePng(stored), "eXIf", exifBlock(o));
         },
         0},
    };
    const Image upright = uprightPicture();
    for (const Container& container : containers)
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(std::string(container.name) + ", orientation " +
                         std::to_string(orientation));
            const Bytes file =
                container.make(testing::storedWithOrientation(upright, orientation), orientation);
            EXPECT_EQ(probeImageSize(file).value(), (ImageSize{48, 32}));
            expectUprightBlocks(decodeImage(file).value(), container.tolerance);
        }
}

TEST(Orientation, TheSizeHintSpeaksOfTheShownPicture)
{
    // Stored 64 x 32, shown 32 x 64: a hint of half the shown size must
    // decode at half scale, not at full scale (the stored sides read the
    // hint crosswise) nor at a quarter.
    const Bytes file = withExif(testing::makeJpeg(testing::gradient(64, 32)), exifBlock(6));
    const Image half = decodeImage(file, SizeHint{16, 32}).value();
    EXPECT_EQ(half.width(), 16);
    EXPECT_EQ(half.height(), 32);
}

TEST(Orientation, DamagedTagsLeaveThePictureAsStored)
{
    const Bytes good = exifBlock(6);
    auto changed = [&](std::size_t at, std::uint8_t value) {
        Bytes block = good;
        block[at] = value;
        return block;
    };
    struct Case {
        const char* reason;
        Bytes tiff;
    };
    const Case cases[] = {
        {"no TIFF byte order", changed(0, 'X')},
        {"not 42 after the byte order", changed(2, 41)},
        {"directory offset past the end", changed(4, 200)},
        {"a directory without entries", changed(8, 0)},
        {"type LONG instead of SHORT", changed(12, 4)},
        {"count 0", changed(14, 0)},
        {"value 0", changed(18, 0)},
        {"value 9", changed(18, 9)},
        {"cut inside the entry", Bytes(good.begin(), good.begin() + 16)},
        {"empty block", Bytes{}},
    };
    const Bytes stored = testing::makeJpeg(testing::gradient(40, 24));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(orientationFromExif(c.tiff), 1);
        const Bytes file = withExif(stored, c.tiff);
        EXPECT_EQ(probeImageSize(file).value(), (ImageSize{40, 24}));
        const Image decoded = decodeImage(file).value();
        EXPECT_EQ(decoded.width(), 40);
    }
    // Every truncation of a good block is read within its bytes.
    for (std::size_t length = 0; length <= good.size(); ++length) {
        const int orientation = orientationFromExif({good.data(), length});
        EXPECT_TRUE(orientation == 1 || orientation == 6) << length;
    }
}

TEST(Orientation, TransformsCombineAsTheirPixelMovesDo)
{
    // combine(a, b) applied at once equals a then b, for all 64 pairs.
    const Image source = testing::distinctPixels(5, 3);
    for (int a = 1; a <= 8; ++a)
        for (int b = 1; b <= 8; ++b) {
            SCOPED_TRACE(std::to_string(a) + " then " + std::to_string(b));
            const PixelTransform first = transformForOrientation(a);
            const PixelTransform second = transformForOrientation(b);
            const Image stepwise = transformImage(transformImage(source, first), second);
            EXPECT_TRUE(transformImage(source, combine(first, second)).samePixels(stepwise));
        }
}

TEST(Orientation, EveryTurnMapsPixelsExactly)
{
    constexpr int W = 7, H = 5;
    const Image source = testing::distinctPixels(W, H);
    struct Case {
        int angle;
        int width, height;
        // where source pixel (x, y) lands
        std::pair<int, int> (*map)(int x, int y);
    };
    const Case cases[] = {
        {0, W, H,
         [](int x, int y) {
             return std::pair{x, y};
         }},
        {90, H, W,
         [](int x, int y) {
             return std::pair{H - 1 - y, x};
         }},
        {180, W, H,
         [](int x, int y) {
             return std::pair{W - 1 - x, H - 1 - y};
         }},
        {270, H, W,
         [](int x, int y) {
             return std::pair{y, W - 1 - x};
         }},
        {450, H, W,
         [](int x, int y) {
             return std::pair{H - 1 - y, x};
         }},
        {-90, H, W,
         [](int x, int y) {
             return std::pair{y, W - 1 - x};
         }},
        {-360, W, H,
         [](int x, int y) {
             return std::pair{x, y};
         }},
        {720 + 180, W, H,
         [](int x, int y) {
             return std::pair{W - 1 - x, H - 1 - y};
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.angle);
        const Image turned = transformImage(source, turnBy(test.angle));
        ASSERT_EQ(turned.width(), test.width);
        ASSERT_EQ(turned.height(), test.height);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const auto [column, row] = test.map(x, y);
                ASSERT_EQ(turned.pixel(column, row), source.pixel(x, y)) << x << "," << y;
            }
    }
}

TEST(Orientation, LargePictureQuarterTurnsComeBack)
{
    // Larger than one tile in both directions and not a multiple of it.
    const Image source = testing::distinctPixels(640, 481);
    const Image quarter = transformImage(source, turnBy(90));
    ASSERT_EQ(quarter.width(), 481);
    EXPECT_EQ(quarter.pixel(480, 0), source.pixel(0, 0));
    EXPECT_EQ(quarter.pixel(480, 639), source.pixel(639, 0));
    EXPECT_TRUE(transformImage(quarter, turnBy(270)).samePixels(source));
    EXPECT_EQ(transformImage(source, turnBy(180)).pixel(639, 480), source.pixel(0, 0));
    Image turned = source.clone();
    for (int i = 0; i < 4; ++i)
        turned = transformImage(turned, turnBy(90));
    EXPECT_TRUE(turned.samePixels(source));
}

TEST(Orientation, EmptyPicturesStayEmptyAndAnglesNormalise)
{
    EXPECT_TRUE(transformImage(Image(), turnBy(90)).empty());
    Image one(1, 1);
    one.setPixel(0, 0, Rgb{1, 2, 3});
    for (int angle : {0, 90, 180, 270})
        EXPECT_TRUE(transformImage(one, turnBy(angle)).samePixels(one));
    EXPECT_EQ(normaliseAngle(-450), 270);
    EXPECT_EQ(normaliseAngle(359), 359);
}

} // namespace
} // namespace pf::imaging
