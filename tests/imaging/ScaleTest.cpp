#include "imaging/Scale.h"
#include "tests/imaging/Fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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

// The exact mean, rounded half up, of source pixels [begin, end) of a row of
// lights, where positions are in units of 1 / target source pixels: the
// integral of the step function between the two ends (`before` holds the
// sums of the whole pixels before each one).
int exactAreaMean(const std::vector<std::int64_t>& before, const std::vector<int>& lights,
                  std::int64_t target, std::int64_t begin, std::int64_t end)
{
    const auto integral = [&](std::int64_t position) {
        const auto whole = static_cast<std::size_t>(position / target);
        std::int64_t sum = before[whole] * target;
        if (whole < lights.size())
            sum += lights[whole] * (position % target);
        return sum;
    };
    const std::int64_t length = end - begin;
    return static_cast<int>((integral(end) - integral(begin) + length / 2) / length);
}

TEST(Scale, ReductionIsTheExactAreaMeanAtEveryRatio)
{
    struct Case {
        int source;
        int target;
        int period; // a white pixel every `period` pixels, black between
        const char* why;
    };
    const Case cases[] = {
        {20000, 80, 250, "1 : 250, where rounded weights once went negative"},
        {20000, 100, 200, "1 : 200, where the rounding began to fail"},
        {32767, 1, 2, "the largest ratio: half of the pixels are white"},
        {32767, 3, 7, "the largest side into a few pixels"},
        {32767, 32766, 5, "one pixel less: overlaps of every size"},
        {30000, 16385, 3, "just over half"},
        {1000, 999, 4, "nearly one to one"},
        {5, 3, 2, "fractions of pixels on both ends"},
        {98, 1, 2, "an exact half: 49 of 98 pixels white, the mean 127.5 rounds up to 128"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.source) + " -> " + std::to_string(test.target) + ": " +
                     test.why);
        std::vector<int> lights(static_cast<std::size_t>(test.source), 0);
        std::vector<std::int64_t> before(lights.size() + 1, 0);
        Image row(test.source, 1);
        Image column(1, test.source);
        for (int j = 0; j < test.source; j += test.period) {
            lights[static_cast<std::size_t>(j)] = 255;
            row.setPixel(j, 0, Rgb{255, 255, 255});
            column.setPixel(0, j, Rgb{255, 255, 255});
        }
        for (std::size_t j = 0; j < lights.size(); ++j)
            before[j + 1] = before[j] + lights[j];
        const Image narrow = scaleImage(row, test.target, 1);
        const Image low = scaleImage(column, 1, test.target);
        ASSERT_EQ(narrow.width(), test.target);
        ASSERT_EQ(low.height(), test.target);
        for (int i = 0; i < test.target; ++i) {
            const std::int64_t begin = std::int64_t{i} * test.source;
            const int expected =
                exactAreaMean(before, lights, test.target, begin, begin + test.source);
            ASSERT_EQ(narrow.pixel(i, 0).r, expected) << "across, pixel " << i;
            ASSERT_EQ(low.pixel(0, i).r, expected) << "down, pixel " << i;
        }
    }
    // Both sides at once: the picture that showed the fault, as a thumbnail.
    Image stripes(20000, 400);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); x += 250)
            stripes.setPixel(x, y, Rgb{255, 255, 255});
    const Image thumbnail = scaleImage(stripes, 80, 2);
    for (int i = 0; i < 160; ++i)
        ASSERT_EQ(thumbnail.pixel(i % 80, i / 80), (Rgb{1, 1, 1})) << i; // 255 / 250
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
