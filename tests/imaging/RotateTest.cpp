/*
 * Checks `rotateImage` for quarter-turn angles, including negative ones and angles past a full
 * turn. It confirms where each pixel lands, that quarter turns swap the sides, that a large
 * picture survives turns and comes back, that other angles and empty pictures give an empty image,
 * and how `normaliseAngle` folds angles.
 */
#include "imaging/Rotate.h"
#include "tests/imaging/Fixtures.h"

#include <gtest/gtest.h>

namespace pf::imaging {
namespace {

TEST(Rotate, EveryAngleMapsPixelsExactly)
{
    constexpr int W = 7, H = 5;
    const Image source = testing::distinctPixels(W, H);
    struct Case {
        int angle;
        int width, height;
        // where source pixel (x, y) lands
        std::pair<int, int> (*map)(int x, int y);
    };
    // Angles reduce modulo 360: 450 acts as 90, -90 as 270, -360 as 0, 900 as 180. Under 90, pixel
    // (0, 0) of the 7 × 5 source lands at (H - 1 - 0, 0) = (4, 0) of the 5 × 7 result.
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
        const Image turned = rotateImage(source, test.angle);
        ASSERT_EQ(turned.width(), test.width);
        ASSERT_EQ(turned.height(), test.height);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const auto [column, row] = test.map(x, y);
                ASSERT_EQ(turned.pixel(column, row), source.pixel(x, y)) << x << "," << y;
            }
    }
}

TEST(Rotate, LargePictureQuarterTurnsComeBack)
{
    // Larger than one tile in both directions and not a multiple of it.
    const Image source = testing::distinctPixels(640, 481);
    const Image quarter = rotateImage(source, 90);
    ASSERT_EQ(quarter.width(), 481);
    // Under 90 the top-left pixel goes to column H - 1 = 480 of row 0, and (639, 0) goes to row
    // 639.
    EXPECT_EQ(quarter.pixel(480, 0), source.pixel(0, 0));
    EXPECT_EQ(quarter.pixel(480, 639), source.pixel(639, 0));
    EXPECT_TRUE(rotateImage(quarter, 270).samePixels(source));
    EXPECT_EQ(rotateImage(source, 180).pixel(639, 480), source.pixel(0, 0));
    Image turned = source.clone();
    for (int i = 0; i < 4; ++i)
        turned = rotateImage(turned, 90);
    EXPECT_TRUE(turned.samePixels(source));
}

TEST(Rotate, OddAnglesAndEmptyPicturesGiveNothing)
{
    // 45 is not a multiple of 90, so the result is empty rather than an approximate turn.
    EXPECT_TRUE(rotateImage(testing::distinctPixels(3, 3), 45).empty());
    EXPECT_TRUE(rotateImage(Image(), 90).empty());
    Image one(1, 1);
    one.setPixel(0, 0, Rgb{1, 2, 3});
    for (int angle : {0, 90, 180, 270})
        EXPECT_TRUE(rotateImage(one, angle).samePixels(one));
    // -450 + 720 = 270; 359 is already in range and stays.
    EXPECT_EQ(normaliseAngle(-450), 270);
    EXPECT_EQ(normaliseAngle(359), 359);
}

} // namespace
} // namespace pf::imaging
