#include "imaging/Decode.h"
#include "imaging/PngCodec.h"
#include "tests/imaging/Fixtures.h"

#include <gtest/gtest.h>
#include <png.h>

namespace pf::imaging {
namespace {

using testing::Bytes;

struct PngCase {
    const char* name;
    testing::PngOptions options;
    std::vector<int> samples;  // a 2 x 2 picture
    std::vector<Rgb> expected; // top-left, top-right, bottom-left, bottom-right
};

TEST(Png, EveryColourTypeAndDepthLoadsAsEightBitRgb)
{
    const std::vector<std::uint8_t> palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
    const PngCase cases[] = {
        {"RGB 8",
         {.colourType = PNG_COLOR_TYPE_RGB},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}},
        {"RGB 16, reduced to the high byte",
         {.colourType = PNG_COLOR_TYPE_RGB, .bitDepth = 16},
         {0x1234, 0xFF00, 0x00FF, 0, 0, 0, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF},
         {{0x12, 0xFF, 0x00}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}}},
        {"RGBA, alpha dropped not blended",
         {.colourType = PNG_COLOR_TYPE_RGB_ALPHA},
         {10, 20, 30, 0, 40, 50, 60, 255, 70, 80, 90, 128, 1, 2, 3, 0},
         {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {1, 2, 3}}},
        {"grey 1",
         {.colourType = PNG_COLOR_TYPE_GRAY, .bitDepth = 1},
         {1, 0, 0, 1},
         {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}}},
        {"grey 2",
         {.colourType = PNG_COLOR_TYPE_GRAY, .bitDepth = 2},
         {0, 1, 2, 3},
         {{0, 0, 0}, {85, 85, 85}, {170, 170, 170}, {255, 255, 255}}},
        {"grey 4",
         {.colourType = PNG_COLOR_TYPE_GRAY, .bitDepth = 4},
         {0, 5, 10, 15},
         {{0, 0, 0}, {85, 85, 85}, {170, 170, 170}, {255, 255, 255}}},
        {"grey 8 with a transparent value",
         {.colourType = PNG_COLOR_TYPE_GRAY, .transparency = {7}},
         {7, 8, 9, 10},
         {{7, 7, 7}, {8, 8, 8}, {9, 9, 9}, {10, 10, 10}}},
        {"grey 16",
         {.colourType = PNG_COLOR_TYPE_GRAY, .bitDepth = 16},
         {0xAB00, 0x0100, 0, 0xFFFF},
         {{0xAB, 0xAB, 0xAB}, {1, 1, 1}, {0, 0, 0}, {255, 255, 255}}},
        {"grey with alpha",
         {.colourType = PNG_COLOR_TYPE_GRAY_ALPHA},
         {50, 0, 60, 255, 70, 10, 80, 20},
         {{50, 50, 50}, {60, 60, 60}, {70, 70, 70}, {80, 80, 80}}},
        {"palette 8 with transparency",
         {.colourType = PNG_COLOR_TYPE_PALETTE, .palette = palette, .transparency = {0, 255}},
         {0, 1, 2, 3},
         {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}}},
        {"palette 2",
         {.colourType = PNG_COLOR_TYPE_PALETTE, .bitDepth = 2, .palette = palette},
         {3, 2, 1, 0},
         {{9, 9, 9}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}}},
        {"interlaced RGB",
         {.colourType = PNG_COLOR_TYPE_RGB, .interlaced = true},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}},
    };
    for (const PngCase& test : cases) {
        SCOPED_TRACE(test.name);
        Result<Image> decoded = decodeImage(testing::makePng(2, 2, test.samples, test.options));
        ASSERT_TRUE(decoded) << decoded.error();
        ASSERT_EQ(decoded->width(), 2);
        ASSERT_EQ(decoded->height(), 2);
        EXPECT_EQ(decoded->pixel(0, 0), test.expected[0]);
        EXPECT_EQ(decoded->pixel(1, 0), test.expected[1]);
        EXPECT_EQ(decoded->pixel(0, 1), test.expected[2]);
        EXPECT_EQ(decoded->pixel(1, 1), test.expected[3]);
    }
}

TEST(Png, InterlacedPictureLoadsCompletely)
{
    // Large enough for all seven Adam7 passes to carry pixels.
    const Image image = testing::distinctPixels(37, 23);
    std::vector<int> samples(image.data(), image.data() + image.byteSize());
    Result<Image> decoded = decodeImage(
        testing::makePng(37, 23, samples, {.colourType = PNG_COLOR_TYPE_RGB, .interlaced = true}));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_TRUE(decoded->samePixels(image));
    Result<ImageSize> size = probeImageSize(testing::makePng(37, 23, samples, {}));
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, (ImageSize{37, 23}));
}

} // namespace
} // namespace pf::imaging
