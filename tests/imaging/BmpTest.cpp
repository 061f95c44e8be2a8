/*
 * Tests the BMP and ICO decoders through decodeImage and probeImageSize, and the BMP encoder byte
 * for byte. Test files are assembled by hand: a DibSpec describes a device-independent bitmap,
 * dibHeader writes its info header, masks and palette with the little-endian helpers put16 and
 * put32, and bmpFile puts the 14-byte file header in front. iconBitmap and iconFile reuse
 * dibHeader to build icon files whose directory entries point at bitmap or PNG images. Expected
 * pixels are always given top-down, whatever row order the file stores.
 */
#include "imaging/bmp/Bmp.h"
#include "common/Reasons.h"
#include "imaging/Decode.h"
#include "imaging/bmp/Ico.h"
#include "tests/imaging/Fixtures.h"

#include <gtest/gtest.h>

namespace pf::imaging {
namespace {

using testing::Bytes;

// Low byte first. It writes into bytes that must already exist, so out must be at least at + 2
// long; put32 likewise needs at + 4.
void put16(Bytes& out, std::size_t at, unsigned value)
{
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(Bytes& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Defaults describe a 2 x 2, 24-bit, uncompressed bitmap with a 40-byte info header. Cases
// override only the fields they need by designated initialisers.
struct DibSpec {
    int headerSize = 40;
    int width = 2;
    int height = 2; // negative = top-down
    int bits = 24;
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> masks{}; // after a 40-byte header, or inside a larger one
    Bytes palette{};                    // BGRX entries (BGR for the core header)
    Bytes pixels{};
};

// The info header, masks and palette of a DIB.
Bytes dibHeader(const DibSpec& layout, bool icon = false)
{
    // Every header byte not written below stays zero.
    Bytes out(static_cast<std::size_t>(layout.headerSize), 0);
    put32(out, 0, static_cast<std::uint32_t>(layout.headerSize));
    // An icon's bitmap header counts the colour rows and the AND mask rows together, so its height
    // is twice the picture's.
    const int height = icon ? layout.height * 2 : layout.height;
    // Header size 12 is the OS/2 core header, with 16-bit width and height and no compression or
    // colour-count fields. Every other size uses the 32-bit layout with fields at offsets 4 to 32.
    if (layout.headerSize == 12) {
        put16(out, 4, static_cast<unsigned>(layout.width));
        put16(out, 6, static_cast<unsigned>(height));
        put16(out, 8, 1);
        put16(out, 10, static_cast<unsigned>(layout.bits));
    } else {
        put32(out, 4, static_cast<std::uint32_t>(layout.width));
        put32(out, 8, static_cast<std::uint32_t>(height));
        put16(out, 12, 1);
        put16(out, 14, static_cast<unsigned>(layout.bits));
        put32(out, 16, layout.compression);
        // Colours used is the palette's byte count over 4, since entries are BGRX: the 20 bytes of
        // kPalette give 5.
        put32(out, 32, static_cast<std::uint32_t>(layout.palette.size() / 4));
    }
    // Headers of 52 bytes or more hold up to three masks at offset 40 inside them. A smaller
    // header is followed by its masks, each appended as 4 more bytes.
    if (layout.headerSize >= 52) {
        for (std::size_t i = 0; i < layout.masks.size() && i < 3; ++i)
            put32(out, 40 + 4 * i, layout.masks[i]);
    } else {
        for (std::uint32_t mask : layout.masks) {
            out.resize(out.size() + 4);
            put32(out, out.size() - 4, mask);
        }
    }
    out.insert(out.end(), layout.palette.begin(), layout.palette.end());
    return out;
}

Bytes bmpFile(const DibSpec& layout)
{
    const Bytes dib = dibHeader(layout);
    Bytes out(14, 0);
    out[0] = 'B';
    out[1] = 'M';
    // File size is 14 plus the DIB part (header, masks, palette) plus the pixels. The offset at 10
    // points just past the palette, e.g. 14 + 40 + 20 = 74 with kPalette.
    put32(out, 2, static_cast<std::uint32_t>(14 + dib.size() + layout.pixels.size()));
    put32(out, 10, static_cast<std::uint32_t>(14 + dib.size()));
    out.insert(out.end(), dib.begin(), dib.end());
    out.insert(out.end(), layout.pixels.begin(), layout.pixels.end());
    return out;
}

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255},
    kBlack{0, 0, 0};

struct BmpCase {
    const char* name;
    DibSpec layout;
    std::vector<std::vector<Rgb>> expected; // rows top-down
};

// Palette for the indexed cases: 0 black, 1 red, 2 green, 3 blue, 4 white.
const Bytes kPalette = {0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};

TEST(Bmp, DecodesEveryVariant)
{
    const std::vector<std::vector<Rgb>> redGreenOverBlueWhite = {{kRed, kGreen}, {kBlue, kWhite}};
    // First case traced: 2 pixels of 3 bytes pad to 8-byte rows, and the bottom row comes first,
    // so BGR 255,0,0 and 255,255,255 give blue and white, then 0,0,255 and 0,255,0 give red and
    // green on top. In the first RLE case, {2,3} paints two blues, {0,0} ends the line,
    // {0,3,1,2,4,0} is three literal indices plus a pad byte and {0,1} ends the bitmap, leaving
    // the bottom row's third pixel black. In the delta case, {0,2,1,1} moves one right and one row
    // up before {1,4} paints white.
    const BmpCase cases[] = {
        {"24-bit bottom-up, rows padded",
         {.pixels = {255, 0, 0, 255, 255, 255, 0, 0, /**/ 0, 0, 255, 0, 255, 0, 0, 0}},
         redGreenOverBlueWhite},
        {"24-bit top-down",
         {.height = -2,
          .pixels = {0, 0, 255, 0, 255, 0, 0, 0, /**/ 255, 0, 0, 255, 255, 255, 0, 0}},
         redGreenOverBlueWhite},
        {"32-bit plain, fourth byte ignored",
         {.bits = 32, .pixels = {255, 0, 0, 9, 255, 255, 255, 9, /**/ 0, 0, 255, 9, 0, 255, 0, 9}},
         redGreenOverBlueWhite},
        {"16-bit default 5-5-5",
         {.bits = 16, .pixels = {0x1F, 0x00, 0xFF, 0x7F, /**/ 0x00, 0x7C, 0xE0, 0x03}},
         redGreenOverBlueWhite},
        {"16-bit 5-6-5 bit fields after the header",
         {.bits = 16,
          .compression = 3,
          .masks = {0xF800, 0x07E0, 0x001F},
          .pixels = {0x1F, 0x00, 0xFF, 0xFF, /**/ 0x00, 0xF8, 0xE0, 0x07}},
         redGreenOverBlueWhite},
        {"32-bit bit fields in a V5 header",
         {.headerSize = 124,
          .bits = 32,
          .compression = 3,
          .masks = {0x000000FF, 0x0000FF00, 0x00FF0000},
          .pixels = {0, 0, 255, 0, 255, 255, 255, 0, /**/ 255, 0, 0, 0, 0, 255, 0, 0}},
         redGreenOverBlueWhite},
        {"8-bit palette",
         {.bits = 8, .palette = kPalette, .pixels = {3, 4, 0, 0, /**/ 1, 2, 0, 0}},
         redGreenOverBlueWhite},
        {"4-bit palette",
         {.bits = 4, .palette = kPalette, .pixels = {0x34, 0, 0, 0, /**/ 0x12, 0, 0, 0}},
         redGreenOverBlueWhite},
        {"1-bit palette",
         {.width = 3,
          .bits = 1,
          .palette = {0, 0, 0, 0, 255, 255, 255, 0},
          .pixels = {0b10100000, 0, 0, 0, /**/ 0b01000000, 0, 0, 0}},
         {{kBlack, kWhite, kBlack}, {kWhite, kBlack, kWhite}}},
        {"8-bit RLE: run, end of line, absolute run, end of bitmap",
         {.width = 3,
          .bits = 8,
          .compression = 1,
          .palette = kPalette,
          .pixels = {2, 3, 0, 0, /**/ 0, 3, 1, 2, 4, 0, /**/ 0, 1}},
         {{kRed, kGreen, kWhite}, {kBlue, kBlue, kBlack}}},
        {"8-bit RLE: an absolute run of odd length skips its padding byte before more codes",
         {.width = 4,
          .bits = 8,
          .compression = 1,
          .palette = kPalette,
          .pixels = {0, 3, 1, 2, 4, 0, 1, 3, /**/ 0, 0, 4, 2, /**/ 0, 1}},
         {{kGreen, kGreen, kGreen, kGreen}, {kRed, kGreen, kWhite, kBlue}}},
        {"8-bit RLE with a delta leaves skipped pixels black",
         {.width = 3,
          .bits = 8,
          .compression = 1,
          .palette = kPalette,
          .pixels = {0, 2, 1, 1, 1, 4, 0, 1}},
         {{kBlack, kWhite, kBlack}, {kBlack, kBlack, kBlack}}},
        {"4-bit RLE alternates nibbles",
         {.width = 3,
          .bits = 4,
          .compression = 2,
          .palette = kPalette,
          .pixels = {3, 0x12, 0, 0, /**/ 0, 3, 0x34, 0x10, 0, 1}},
         {{kBlue, kWhite, kRed}, {kRed, kGreen, kRed}}},
        {"OS/2 core header, 24-bit",
         {.headerSize = 12,
          .pixels = {255, 0, 0, 255, 255, 255, 0, 0, /**/ 0, 0, 255, 0, 255, 0, 0, 0}},
         redGreenOverBlueWhite},
    };
    for (const BmpCase& test : cases) {
        SCOPED_TRACE(test.name);
        Result<Image> decoded = decodeImage(bmpFile(test.layout));
        ASSERT_TRUE(decoded) << decoded.error();
        // Height is the number of expected rows and width the length of the first one, so a
        // top-down height of -2 must still give 2 rows.
        ASSERT_EQ(decoded->height(), static_cast<int>(test.expected.size()));
        ASSERT_EQ(decoded->width(), static_cast<int>(test.expected[0].size()));
        for (int y = 0; y < decoded->height(); ++y)
            for (int x = 0; x < decoded->width(); ++x)
                EXPECT_EQ(decoded->pixel(x, y),
                          test.expected[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)])
                    << "at " << x << "," << y;
        // The size read without decoding must agree with the decoded picture's size.
        Result<ImageSize> size = probeImageSize(bmpFile(test.layout));
        ASSERT_TRUE(size);
        EXPECT_EQ(*size, (ImageSize{decoded->width(), decoded->height()}));
    }
}

TEST(Bmp, PixelOffsetThatPointsIntoThePaletteIsReadAfterThePalette)
{
    // 8-bit, palette of five colours (20 bytes) right after the 40-byte
    // header, pixels right after the palette at 74.
    const DibSpec layout{.bits = 8, .palette = kPalette, .pixels = {3, 4, 0, 0, /**/ 1, 2, 0, 0}};
    // Pixels start at 74 in this file: 14 + 40 header bytes and 20 palette bytes.
    const Bytes file = bmpFile(layout);
    const auto withOffset = [](Bytes bytes, std::uint32_t offset) {
        put32(bytes, 10, offset);
        return bytes;
    };
    // Four 0xEE bytes inserted at 74 push the pixels to 78, which withOffset then declares.
    Bytes gap = file; // four bytes between palette and pixels
    gap.insert(gap.begin() + 74, 4, 0xEE);
    Bytes shortPalette = file; // 256 colours declared, five written
    // Info header bytes 32 and 33 hold the colours-used count. Setting them to 0 and 1 makes it
    // 256 little-endian, while only five entries follow and the offset stays 74.
    shortPalette.at(14 + 32) = 0;
    shortPalette.at(14 + 33) = 1;
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"offset as if there were no palette (54)", withOffset(file, 54)},
        {"offset inside the palette", withOffset(file, 62)},
        {"offset inside the info header", withOffset(file, 20)},
        {"offset past a gap after the palette", withOffset(gap, 78)},
        {"a palette shorter than declared, the offset right after it", shortPalette},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Result<Image> decoded = decodeImage(test.file);
        ASSERT_TRUE(decoded) << decoded.error();
        // Each misdeclared file must still give the same picture as the correct one: red and green
        // on top, blue and white below.
        EXPECT_EQ(decoded->pixel(0, 0), kRed);
        EXPECT_EQ(decoded->pixel(1, 0), kGreen);
        EXPECT_EQ(decoded->pixel(0, 1), kBlue);
        EXPECT_EQ(decoded->pixel(1, 1), kWhite);
    }
}

TEST(Bmp, OnePixelFileHasTheExactLayout)
{
    Image image(1, 1);
    image.setPixel(0, 0, Rgb{10, 20, 30});
    Result<Bytes> bytes = encodeBmp(image);
    ASSERT_TRUE(bytes);
    // 58 = 14 + 40 + 4, because the pixel's three bytes are padded to four. The offset is 54 and
    // the header 40; width, height and planes are 1, bits 24, and the image size field at 34 holds
    // 4. The pixel is stored blue first: 30, 20, 10, then one pad byte.
    const Bytes expected = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, //
                            40,  0,   0,  0, 1, 0, 0, 0, 1, 0, 0,  0, 1, 0, 24, 0, 0, 0, 0, 0,
                            4,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0, //
                            30,  20,  10, 0};
    EXPECT_EQ(*bytes, expected);
}

TEST(Bmp, RoundTripIsExactForEveryRowPadding)
{
    for (int width = 1; width <= 5; ++width) {
        SCOPED_TRACE(width);
        const Image image = testing::distinctPixels(width, 3);
        Result<Bytes> bytes = encodeBmp(image);
        ASSERT_TRUE(bytes);
        // Rows of 3 * width bytes are padded to a multiple of 4. 3 * width leaves the same
        // remainder as -width modulo 4, so the padding is width % 4: width 5 gives 15 + 1 = 16,
        // width 3 gives 9 + 3 = 12.
        const std::size_t stride = static_cast<std::size_t>(3 * width + width % 4);
        EXPECT_EQ(stride % 4, 0u);
        // 54 header bytes, no palette, then three padded rows.
        EXPECT_EQ(bytes->size(), 54 + stride * 3);
        Result<Image> decoded = decodeBmp(*bytes);
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_TRUE(decoded->samePixels(image));
    }
}

// A 32-bit icon bitmap of one colour (height doubled for the mask).
Bytes iconBitmap(int side, Rgb colour, int bits = 32)
{
    // With 8 bits, a one-entry palette holds the colour and every pixel is index 0. Otherwise each
    // pixel is BGRA with full alpha.
    DibSpec layout{.width = side, .height = side, .bits = bits};
    if (bits == 8)
        layout.palette = {colour.b, colour.g, colour.r, 0};
    Bytes dib = dibHeader(layout, true);
    const std::size_t pixels = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
    for (std::size_t i = 0; i < pixels; ++i) {
        if (bits == 8)
            dib.push_back(0);
        else
            dib.insert(dib.end(), {colour.b, colour.g, colour.r, 255});
    }
    // The AND mask holds one bit per pixel, with rows padded to 4 bytes: side 48 gives (48 + 31) /
    // 32 * 4 = 8 bytes per row, all zero.
    dib.insert(dib.end(), static_cast<std::size_t>(side) * ((side + 31) / 32 * 4), 0); // AND mask
    return dib;
}

// An icon file of these images (bitmaps or PNGs), each entry naming the bit
// count given beside it. An entry of no bytes points past the end.
Bytes iconFile(const std::vector<std::pair<Bytes, int>>& images)
{
    // A 6-byte header (type 1 at 2, count at 4) and one 16-byte entry per image come first. Each
    // image's offset is therefore the file's size at the moment it is appended.
    Bytes file(6 + 16 * images.size(), 0);
    put16(file, 2, 1);
    put16(file, 4, static_cast<unsigned>(images.size()));
    for (std::size_t index = 0; index < images.size(); ++index) {
        const auto& [image, bits] = images[index];
        const std::size_t at = 6 + 16 * index;
        // Within an entry the bit count sits at 6, the byte size at 8 and the offset at 12, while
        // the width and height bytes stay zero.
        put16(file, at + 6, static_cast<unsigned>(bits));
        put32(file, at + 8, image.empty() ? 40u : static_cast<std::uint32_t>(image.size()));
        // An empty image gets a stated size of 40 and offset 0xFFFF, past the end of these small
        // files, and adds no bytes.
        put32(file, at + 12, image.empty() ? 0xFFFFu : static_cast<std::uint32_t>(file.size()));
        file.insert(file.end(), image.begin(), image.end());
    }
    return file;
}

TEST(Ico, ShowsTheLargestPictureTheIconHolds)
{
    // A green 64-pixel PNG, larger than every bitmap used here.
    const Bytes png64 = testing::makePng(testing::filled(64, 64, kGreen));
    struct Case {
        const char* name;
        Bytes file;
        int side;
        Rgb colour;
    };
    // In the tie case both entries are 32 pixels, and the 8-bit red one loses to the 32-bit white
    // one. In the last case, the entry pointing past the end is passed over for the 16-pixel red
    // bitmap.
    const Case cases[] = {
        {"16, 32 and 48 pixels: the 48",
         iconFile({{iconBitmap(16, kRed), 32},
                   {iconBitmap(32, kRed), 32},
                   {iconBitmap(48, kWhite), 32}}),
         48, kWhite},
        {"the largest first", iconFile({{iconBitmap(48, kWhite), 32}, {iconBitmap(16, kRed), 32}}),
         48, kWhite},
        {"two of one size: the one with more bits",
         iconFile({{iconBitmap(32, kRed, 8), 8}, {iconBitmap(32, kWhite), 32}}), 32, kWhite},
        {"a PNG entry larger than the bitmaps", iconFile({{iconBitmap(32, kRed), 32}, {png64, 32}}),
         64, kGreen},
        {"a PNG as the only entry", iconFile({{png64, 32}}), 64, kGreen},
        {"an entry past the end is passed over",
         iconFile({{iconBitmap(16, kRed), 32}, {Bytes{}, 32}}), 16, kRed},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // probeImageSize must already name the entry that decoding picks.
        EXPECT_EQ(probeImageSize(test.file).value(), (ImageSize{test.side, test.side}));
        Result<Image> decoded = decodeImage(test.file);
        ASSERT_TRUE(decoded) << decoded.error();
        ASSERT_EQ(decoded->width(), test.side);
        ASSERT_EQ(decoded->height(), test.side);
        // The bottom-right pixel's colour tells the chosen entry apart from the one it was picked
        // over.
        EXPECT_EQ(decoded->pixel(test.side - 1, test.side - 1), test.colour);
    }
    // With no readable entry, the first one's reason.
    const Result<Image> none = decodeImage(iconFile({{Bytes{}, 32}, {Bytes{}, 32}}));
    EXPECT_EQ(none.error(), reasonText(Reason::IconImagePastEnd));
}

} // namespace
} // namespace pf::imaging
