#include "imaging/Scale.h"
#include "tests/imaging/Fixtures.h"

#include <gtest/gtest.h>

namespace pf::imaging {
namespace {

Image checkerboard(int width, int height)
{
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x + y) % 2 == 0)
                image.setPixel(x, y, Rgb{255, 255, 255});
    return image;
}

double meanOf(const Image& image)
{
    double sum = 0;
    for (std::size_t i = 0; i < image.byteSize(); ++i)
        sum += image.data()[i];
    return sum / static_cast<double>(image.byteSize());
}

TEST(Scale, CheckerboardBecomesEvenGrey)
{
    const Image scaled = scaleImage(checkerboard(1000, 750), 160, 120);
    ASSERT_EQ(scaled.width(), 160);
    ASSERT_EQ(scaled.height(), 120);
    for (int y = 0; y < scaled.height(); ++y)
        for (int x = 0; x < scaled.width(); ++x) {
            const Rgb pixel = scaled.pixel(x, y);
            // Each output pixel covers 6.25 x 6.25 source pixels, so the white
            // share is within a small fraction of one half.
            ASSERT_NEAR(pixel.r, 128, 4) << x << "," << y;
            ASSERT_EQ(pixel.r, pixel.g);
            ASSERT_EQ(pixel.g, pixel.b);
        }
    // Whole multiples average exactly.
    const Image halved = scaleImage(checkerboard(8, 8), 4, 4);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(halved.pixel(i % 4, i / 4), (Rgb{128, 128, 128}));
}

TEST(Scale, ConstantPictureStaysConstantAtEverySize)
{
    Image flat(97, 61);
    for (int y = 0; y < flat.height(); ++y)
        for (int x = 0; x < flat.width(); ++x)
            flat.setPixel(x, y, Rgb{17, 200, 255});
    const std::pair<int, int> sizes[] = {{1, 1}, {13, 7}, {96, 60}, {98, 62}, {400, 17}, {3, 300}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const Image scaled = scaleImage(flat, width, height);
        ASSERT_EQ(scaled.width(), width);
        ASSERT_EQ(scaled.height(), height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(scaled.pixel(x, y), (Rgb{17, 200, 255}));
    }
}

TEST(Scale, ReductionKeepsTheMeanAndEveryPixelCounts)
{
    const Image source = testing::distinctPixels(250, 170);
    const Image scaled = scaleImage(source, 33, 21);
    EXPECT_NEAR(meanOf(scaled), meanOf(source), 0.5);
    // A single bright pixel in black still shows in the one output pixel
    // that covers it, by the share of the area it covers.
    Image dot(10, 10);
    dot.setPixel(7, 2, Rgb{250, 250, 250});
    const Image small = scaleImage(dot, 2, 2);
    EXPECT_EQ(small.pixel(1, 0), (Rgb{10, 10, 10}));
    EXPECT_EQ(small.pixel(0, 0), (Rgb{0, 0, 0}));
}

TEST(Scale, EnlargingInterpolatesSmoothly)
{
    Image two(2, 1);
    two.setPixel(1, 0, Rgb{255, 255, 255});
    const Image wide = scaleImage(two, 8, 1);
    // Pixel centres of the result map between the two source centres; the
    // ramp rises monotonically from black to white, the ends clamped.
    EXPECT_EQ(wide.pixel(0, 0).r, 0);
    EXPECT_EQ(wide.pixel(1, 0).r, 0);
    EXPECT_EQ(wide.pixel(7, 0).r, 255);
    for (int x = 1; x < 8; ++x)
        EXPECT_LE(wide.pixel(x - 1, 0).r, wide.pixel(x, 0).r);
    EXPECT_NEAR(wide.pixel(3, 0).r, 96, 1); // position 0.375 of the way
    EXPECT_NEAR(wide.pixel(4, 0).r, 159, 1);
}

TEST(Scale, SameSizeIsAnUntouchedCopyAndBadSizesFail)
{
    const Image source = testing::distinctPixels(31, 17);
    EXPECT_TRUE(scaleImage(source, 31, 17).samePixels(source));
    EXPECT_TRUE(scaleImage(source, 0, 10).empty());
    EXPECT_TRUE(scaleImage(source, 10, -1).empty());
    EXPECT_TRUE(scaleImage(source, 40000, 10).empty());
    EXPECT_TRUE(scaleImage(Image(), 10, 10).empty());
}

} // namespace
} // namespace pf::imaging
