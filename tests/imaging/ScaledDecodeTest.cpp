// Pictures decoded straight to their view sizes: PNG and bitmaps are scaled
// row by row while they decode and must give the bytes of the whole picture
// scaled afterwards, in every row order, orientation and colour profile;
// and a picture of the largest size stays within a few hundred megabytes.

#include "imaging/Decode.h"
#include "imaging/Scale.h"
#include "imaging/bmp/Bmp.h"
#include "tests/imaging/Fixtures.h"
#include "tests/support/TaggedPictures.h"
#include "tests/support/TestProfiles.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>

#include <string>
#include <vector>

#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pf::imaging {
namespace {

using testing::Bytes;

// The whole picture decoded, then scaled: what decodeScaled must equal.
Image scaledAfterwards(const Bytes& file, ImageSize size)
{
    Result<Image> whole = decodeImage(file);
    EXPECT_TRUE(whole) << whole.error();
    return whole ? scaleImage(*whole, size.width, size.height) : Image();
}

Bytes bottomUpBmp(const Image& picture)
{
    return encodeBmp(picture).value();
}

// The same rows stored top-down: a negative height, the rows in reverse.
Bytes topDownBmp(const Image& picture)
{
    Bytes file = bottomUpBmp(picture);
    const std::size_t stride = (static_cast<std::size_t>(picture.width()) * 3 + 3) / 4 * 4;
    Bytes flipped(file.begin(), file.begin() + 54);
    for (int row = picture.height() - 1; row >= 0; --row) {
        const auto from = file.begin() + 54 + static_cast<long>(stride) * row;
        flipped.insert(flipped.end(), from, from + static_cast<long>(stride));
    }
    const std::uint32_t height = static_cast<std::uint32_t>(-picture.height());
    for (int i = 0; i < 4; ++i)
        flipped[22 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(height >> (8 * i));
    return flipped;
}

// An RLE8 bitmap: each stored row a run of its own palette colour, every
// third row skipped by a delta (left black), ending early.
Bytes rleBmp(int width, int height)
{
    Bytes file(54 + 256 * 4, 0);
    file[0] = 'B';
    file[1] = 'M';
    const auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    put32(10, 54 + 256 * 4);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    file[26] = 1;
    file[28] = 8;
    put32(30, 1);
    for (std::size_t i = 0; i < 256; ++i) {
        file[54 + 4 * i] = static_cast<std::uint8_t>(i);
        file[54 + 4 * i + 1] = static_cast<std::uint8_t>(255 - i);
        file[54 + 4 * i + 2] = static_cast<std::uint8_t>(i * 7);
    }
    for (int row = 0; row < height - 3; ++row) {
        if (row % 3 == 2) {
            file.insert(file.end(), {0, 2, 3, 1}); // delta: 3 right, 1 down
            continue;
        }
        for (int left = width; left > 0; left -= 255)
            file.insert(file.end(), {static_cast<std::uint8_t>(std::min(left, 255)),
                                     static_cast<std::uint8_t>(row * 5)});
        file.insert(file.end(), {0, 0});
    }
    file.insert(file.end(), {0, 1});
    return file;
}

TEST(ScaledDecode, RowByRowGivesTheBytesOfTheWholePictureScaled)
{
    const Image picture = testing::distinctPixels(61, 43);
    const Bytes png = testing::makePng(picture);
    std::vector<int> palette;
    for (int i = 0; i < 61 * 43; ++i)
        palette.push_back(i % 5);
    const auto orientated = [&](int orientation) {
        return pf::testing::withPngChunk(testing::makePng(picture), "eXIf",
                                         pf::testing::exifBlock(orientation));
    };
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"PNG", png},
        {"PNG with a palette",
         testing::makePng(61, 43, palette,
                          {.colourType = 3,
                           .bitDepth = 4,
                           .palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9, 200, 100, 50}})},
        {"PNG interlaced (decoded whole)",
         testing::makePng(61, 43, std::vector<int>(61 * 43 * 3, 77), {.interlaced = true})},
        {"PNG turned by its EXIF orientation 6", orientated(6)},
        {"PNG mirrored along the diagonal (orientation 5)", orientated(5)},
        {"PNG with an Adobe RGB profile",
         pf::testing::withIccpChunk(png, pf::testing::adobeRgbProfile())},
        {"PNG with gAMA 1.0", pf::testing::withPngChunk(png, "gAMA", {0x00, 0x01, 0x86, 0xA0})},
        {"BMP bottom-up", bottomUpBmp(picture)},
        {"BMP top-down", topDownBmp(picture)},
        {"BMP RLE8 with skipped rows and an early end", rleBmp(300, 40)},
    };
    for (const Case& test : cases) {
        const ImageSize whole = probeImageSize(test.file).value();
        const ImageSize sizes[] = {{whole.width / 3, whole.height / 4},
                                   {1, 1},
                                   whole,
                                   {whole.width * 2 + 1, whole.height + 3},
                                   {whole.width - 1, whole.height * 3}};
        for (const ImageSize size : sizes) {
            SCOPED_TRACE(std::string(test.name) + " at " + std::to_string(size.width) + " x " +
                         std::to_string(size.height));
            Result<std::vector<Image>> scaled = decodeScaled(test.file, {&size, 1});
            ASSERT_TRUE(scaled) << scaled.error();
            ASSERT_EQ(scaled->size(), 1u);
            EXPECT_TRUE((*scaled)[0].samePixels(scaledAfterwards(test.file, size)));
        }
        // Two sizes from one decode, as the preview asks.
        const ImageSize both[] = {{7, 5}, {whole.width / 2, whole.height / 2}};
        Result<std::vector<Image>> pair = decodeScaled(test.file, both);
        ASSERT_TRUE(pair) << pair.error();
        EXPECT_TRUE((*pair)[0].samePixels(scaledAfterwards(test.file, both[0])));
        EXPECT_TRUE((*pair)[1].samePixels(scaledAfterwards(test.file, both[1])));
    }
}

// The largest picture: a pattern whose rows compress well, so the file stays
// a few megabytes while its pixels would take 3.2 GB.
constexpr int kLargest = 32767;

Rgb patternAt(int x, int y)
{
    return {static_cast<std::uint8_t>(x * 3 + y), static_cast<std::uint8_t>(x * 5),
            static_cast<std::uint8_t>(y * 7)};
}

void pngToMemory(png_structp png, png_bytep data, std::size_t count)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

// A PNG of the pattern written row by row, never whole.
Bytes patternPng(int width, int height)
{
    Bytes file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &file, pngToMemory, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, 0, PNG_FILTER_SUB);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb pixel = patternAt(x, y);
            std::uint8_t* at = row.data() + static_cast<std::size_t>(x) * 3;
            at[0] = pixel.r;
            at[1] = pixel.g;
            at[2] = pixel.b;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return file;
}

// Runs check in a forked child whose address space is limited to
// limitBytes, and returns what it returned (or -1 when it died). The
// sanitizers reserve terabytes of address space, so under them the limit
// is left out and only the decode is checked.
int inLimitedChild(std::size_t limitBytes, int (*check)())
{
    const pid_t child = fork();
    if (child == 0) {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        const rlimit limit{limitBytes, limitBytes};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(100);
#else
        (void)limitBytes;
#endif
        _exit(check());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// 0 when the picture of the largest size decodes to a view picture of 800
// pixels wide with something in every row; another number says what failed.
int viewOfLargest(const Bytes& file)
{
    if (file.empty())
        return 2;
    const ImageSize view{800, 800};
    Result<std::vector<Image>> scaled = decodeScaled(file, {&view, 1});
    if (!scaled) {
        std::fprintf(stderr, "%s\n", scaled.error().c_str());
        return 3;
    }
    const Image& picture = (*scaled)[0];
    if (picture.width() != 800 || picture.height() != 800)
        return 4;
    for (int y = 0; y < picture.height(); ++y) {
        int sum = 0;
        for (std::size_t i = 0; i < picture.stride(); ++i)
            sum += picture.row(y)[i];
        if (sum == 0)
            return 5;
    }
    return 0;
}

constexpr std::size_t kAddressSpace = std::size_t{512} << 20;

TEST(ScaledDecode, LargestPngAndBmpDecodeWithinAFewHundredMegabytes)
{
    // The smaller twin shows the bytes; the largest, that the memory holds.
    const Bytes twin = patternPng(997, 601);
    const ImageSize view{800, 482};
    Result<std::vector<Image>> scaled = decodeScaled(twin, {&view, 1});
    ASSERT_TRUE(scaled) << scaled.error();
    EXPECT_TRUE((*scaled)[0].samePixels(scaledAfterwards(twin, view)));

    EXPECT_EQ(
        inLimitedChild(kAddressSpace, [] { return viewOfLargest(patternPng(kLargest, kLargest)); }),
        0);
    EXPECT_EQ(
        inLimitedChild(kAddressSpace, [] { return viewOfLargest(rleBmp(kLargest, kLargest)); }), 0);
}

} // namespace
} // namespace pf::imaging
