#include "imaging/Font.h"
#include "imaging/store/DrawingState.h"
#include "imaging/store/FontTable.h"
#include "imaging/store/ImageStore.h"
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
    EXPECT_EQ(pointsToPixels(8), 11);
    EXPECT_EQ(pointsToPixels(9), 12);
    EXPECT_EQ(pointsToPixels(10), 13);
    EXPECT_EQ(pointsToPixels(12), 16);
    Result<std::shared_ptr<Font>> font = Font::open("Verdena", 8, kFontBold);
    ASSERT_TRUE(font) << font.error();
    EXPECT_EQ((*font)->pixelHeight(), 11);
    EXPECT_FALSE((*font)->family().empty());
    EXPECT_GT((*font)->cellHeight(), 11);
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
            between |= pixel.r > 0 && pixel.r < 200;
            // Blending toward black keeps the background's proportions.
            ASSERT_LE(pixel.r, pixel.g);
            ASSERT_LE(pixel.g, pixel.b);
        }
    EXPECT_TRUE(black);
    EXPECT_TRUE(between);
    // Nothing is drawn left of the cursor or right of the advance.
    for (int y = 0; y < image.height(); ++y) {
        EXPECT_EQ(image.pixel(0, y), (Rgb{200, 220, 240}));
        EXPECT_EQ(image.pixel(advance + 4, y), (Rgb{200, 220, 240}));
    }
}

TEST(Font, DrawingClipsAtTheEdges)
{
    auto font = Font::open("sans-serif", 30, 0).value();
    Image image = testing::filled(10, 10, Rgb{255, 255, 255});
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

TEST(FontTable, NumbersGrowTheTableAndFailuresStoreZero)
{
    FontTable fonts;
    EXPECT_EQ(fonts.tableSize(), 10);
    const FontHandle handle = fonts.openFont(94, "Verdena", 8, kFontBold);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(fonts.tableSize(), 125);
    EXPECT_EQ(fonts.fontHandleOf(94), handle);
    EXPECT_NE(fonts.fontByHandle(handle), nullptr);
    EXPECT_EQ(fonts.openFont(2, "Arial", -4, 0), 0);
    EXPECT_EQ(fonts.fontHandleOf(2), 0);
    EXPECT_EQ(fonts.fontHandleOf(5000), 0);
    const FontHandle loose = fonts.openFont(-1, "Arial", 9, 0);
    EXPECT_NE(loose, 0);
    EXPECT_NE(loose, handle);
}

class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override { m_font = m_fonts.openFont(94, "Verdena", 8, kFontBold); }

    ImageStore m_store;
    FontTable m_fonts;
    DrawingState m_drawing{m_store, m_fonts};
    FontHandle m_font = 0;
};

TEST_F(DrawingTest, BackgroundFlagChoosesBoxOrNoBox)
{
    const Rgb grey{90, 90, 90};
    for (int flags : {0, 1}) {
        SCOPED_TRACE(flags);
        m_store.storeImage(95, testing::filled(80, 20, grey));
        ASSERT_NE(m_drawing.beginDrawing(), 0);
        m_drawing.setDrawingFont(m_font);
        m_drawing.setDrawingFlags(flags);
        m_drawing.moveTextCursor(36, 2);
        m_drawing.drawTextAtCursor("3");
        m_drawing.endDrawing();
        const Image& image = *m_store.image(95);
        int white = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                white += image.pixel(x, y) == Rgb{255, 255, 255};
        if (flags == 0)
            EXPECT_GT(white, 10);
        else
            EXPECT_EQ(white, 0);
        EXPECT_GT(inked(image, grey), 0);
        // Left of the cursor stays untouched.
        EXPECT_EQ(image.pixel(35, 5), grey);
    }
}

TEST_F(DrawingTest, CursorAdvancesByEachTextsWidth)
{
    auto font = m_fonts.fontByHandle(m_font);
    m_store.storeImage(95, testing::filled(100, 20, Rgb{255, 255, 255}));
    ASSERT_NE(m_drawing.beginDrawing(), 0);
    m_drawing.setDrawingFont(m_font);
    m_drawing.setDrawingFlags(kDrawTransparent);
    m_drawing.moveTextCursor(4, 2);
    m_drawing.drawTextAtCursor("12");
    EXPECT_EQ(m_drawing.cursorX(), 4 + font->measureText("12"));
    m_drawing.drawTextAtCursor("34");
    m_drawing.drawTextAtCursor("");
    m_drawing.endDrawing();

    Image together = testing::filled(100, 20, Rgb{255, 255, 255});
    font->drawText(together, 4, 2, "1234", TextBackground::Transparent);
    EXPECT_TRUE(m_store.image(95)->samePixels(together));
}

TEST_F(DrawingTest, NothingHappensOutsideADrawing)
{
    m_store.storeImage(95, testing::filled(50, 20, Rgb{255, 255, 255}));
    m_drawing.moveTextCursor(1, 1);
    m_drawing.drawTextAtCursor("8");
    EXPECT_EQ(inked(*m_store.image(95), Rgb{255, 255, 255}), 0);

    ImageStore empty;
    DrawingState nowhere(empty, m_fonts);
    EXPECT_EQ(nowhere.beginDrawing(), 0);
    nowhere.drawTextAtCursor("8");

    // The system font stands in when no font is selected.
    ASSERT_NE(m_drawing.beginDrawing(), 0);
    m_drawing.setDrawingFont(-1);
    m_drawing.drawTextAtCursor("8");
    m_drawing.endDrawing();
    EXPECT_GT(inked(*m_store.image(95), Rgb{255, 255, 255}), 0);
}

} // namespace
} // namespace pf::imaging
