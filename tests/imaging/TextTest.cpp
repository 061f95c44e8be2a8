/*
 * Tests the font layer. Point sizes convert to pixel heights at 96 dpi, bold text measures wider
 * than regular, and drawn text blends toward black and stays within its advance. Drawing past the
 * image's edges is clipped, and one opened font draws identical pixels from several threads. The
 * helper inked counts pixels unlike a background, so a test can tell that something was drawn.
 */
#include "imaging/Font.h"
#include "tests/imaging/Fixtures.h"

#include <gtest/gtest.h>

#include <thread>

namespace pf::imaging {
namespace {

// Counts pixels that differ from the background colour.
int inked(const Image& image, Rgb background)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) != background;
    return count;
}

TEST(Font, SizeFollowsPointsAtNinetySixDpi)
{
    // At 96 pixels per inch a point is 4/3 pixel: 8 pt is 10.67 and expected as 11, 10 pt is 13.33
    // and expected as 13, which matches rounding to nearest.
    EXPECT_EQ(pointsToPixels(8), 11);
    EXPECT_EQ(pointsToPixels(9), 12);
    EXPECT_EQ(pointsToPixels(10), 13);
    EXPECT_EQ(pointsToPixels(12), 16);
    Result<std::shared_ptr<Font>> font = Font::open("Verdena", 8, kFontBold);
    ASSERT_TRUE(font) << font.error();
    EXPECT_EQ((*font)->pixelHeight(), 11);
    EXPECT_FALSE((*font)->family().empty());
    EXPECT_GT((*font)->cellHeight(), 11);
    // A size of zero points must give a failed result, not a font.
    EXPECT_FALSE(Font::open("Verdena", 0, 0));
}

TEST(Font, BoldIsWiderAndTextIsAntiAliasedBlack)
{
    auto regular = Font::open("DejaVu Sans", 20, 0).value();
    auto bold = Font::open("DejaVu Sans", 20, kFontBold).value();
    EXPECT_GT(bold->measureText("Seite 12"), regular->measureText("Seite 12"));
    EXPECT_EQ(regular->measureText(""), 0);

    Image image = testing::filled(120, 40, Rgb{200, 220, 240});
    const int advance = regular->drawText(image, 2, 2, "Hg", TextBackground::Transparent);
    EXPECT_EQ(advance, regular->measureText("Hg"));
    bool black = false, between = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const Rgb pixel = image.pixel(x, y);
            black |= pixel == Rgb{0, 0, 0};
            // A red channel strictly between 0 and the background's 200 marks a partly covered,
            // anti-aliased pixel.
            between |= pixel.r > 0 && pixel.r < 200;
            // Blending toward black keeps the background's proportions.
            ASSERT_LE(pixel.r, pixel.g);
            // Mixing {200,220,240} toward black scales all three channels by the same coverage, so
            // the order r ≤ g ≤ b of the background holds in every pixel.
            ASSERT_LE(pixel.g, pixel.b);
        }
    EXPECT_TRUE(black);
    EXPECT_TRUE(between);
    // Nothing is drawn left of the cursor or right of the advance.
    for (int y = 0; y < image.height(); ++y) {
        EXPECT_EQ(image.pixel(0, y), (Rgb{200, 220, 240}));
        // The text starts at x 2 and ends at 2 + advance, so advance + 4 lies two pixels past its
        // end.
        EXPECT_EQ(image.pixel(advance + 4, y), (Rgb{200, 220, 240}));
    }
}

TEST(Font, DrawingClipsAtTheEdges)
{
    auto font = Font::open("sans-serif", 30, 0).value();
    Image image = testing::filled(10, 10, Rgb{255, 255, 255});
    // The first call starts up and left of the image, the last far past it: only the overlapping
    // part may be drawn, and neither call may write outside the 10 x 10 pixels.
    font->drawText(image, -15, -12, "WWW", TextBackground::OpaqueWhite);
    font->drawText(image, 5, 5, "WWW", TextBackground::Transparent);
    font->drawText(image, 100000, 100000, "W", TextBackground::OpaqueWhite);
    EXPECT_GT(inked(image, Rgb{255, 255, 255}), 0);
}

TEST(Font, OneFontServesSeveralThreads)
{
    auto font = Font::open("Verdena", 8, kFontBold).value();
    Image reference = testing::filled(60, 20, Rgb{255, 255, 255});
    font->drawText(reference, 36, 2, "17", TextBackground::Transparent);
    std::vector<std::thread> threads;
    std::vector<int> same(4, 0);
    // Each thread counts its own matches in its own element of same, so no two threads write the
    // same counter; every count must reach all 25 rounds.
    for (std::size_t t = 0; t < same.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 25; ++round) {
                Image image = testing::filled(60, 20, Rgb{255, 255, 255});
                font->drawText(image, 36, 2, "17", TextBackground::Transparent);
                same[t] += image.samePixels(reference);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int count : same)
        EXPECT_EQ(count, 25);
}

} // namespace
} // namespace pf::imaging
