/*
 * Tests two parts of a gallery build. runInOrder hands OrderedWork's pieces to at most jobs
 * workers, asks stopBeforeNext before each new piece and reports finished pieces in piece order.
 * PageNumberPictures draws a page number on the carried background and encodes it as a JPEG.
 */
#include "gallery/OrderedWork.h"
#include "gallery/Assets.h"
#include "gallery/PageNumberPictures.h"
#include "imaging/Decode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace pf::gallery {
namespace {

TEST(OrderedWork, ReportsInOrderRunsAtMostJobsAtOnceAndStopsBeforeTheNextPiece)
{
    for (const int stopAt : {-1, 5}) {
        SCOPED_TRACE(stopAt);
        std::atomic<int> running = 0;
        std::atomic<int> mostRunning = 0;
        std::vector<std::atomic<bool>> ran(12);
        std::vector<int> finished;
        int asked = 0;
        OrderedWork work;
        work.count = 12;
        work.jobs = 3;
        work.run = [&](int piece) {
            // The increment comes before the comparison, so mostRunning records the peak number of
            // pieces running at once, which must not exceed jobs.
            mostRunning = std::max(mostRunning.load(), ++running);
            // Later pieces finish first, so the order has to be restored.
            std::this_thread::sleep_for(std::chrono::milliseconds(2 * (12 - piece) % 7));
            ran[static_cast<std::size_t>(piece)] = true;
            --running;
        };
        // asked starts at 0, so with stopAt 5 the sixth question is true and only pieces 0 to 4
        // start; -1 never matches, so all 12 run.
        work.stopBeforeNext = [&] { return asked++ == stopAt; };
        work.finished = [&](int piece) { finished.push_back(piece); };

        const int started = runInOrder(work);

        const int expected = stopAt < 0 ? 12 : stopAt;
        EXPECT_EQ(started, expected);
        std::vector<int> inOrder(static_cast<std::size_t>(expected));
        for (int i = 0; i < expected; ++i)
            inOrder[static_cast<std::size_t>(i)] = i;
        EXPECT_EQ(finished, inOrder);
        EXPECT_LE(mostRunning.load(), 3);
        // Pieces past the stop must never have run at all, not merely have gone unreported.
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(ran[static_cast<std::size_t>(i)].load(), i < expected) << i;
    }
}

TEST(PageNumberPictures, DrawsTheNumberRightOfTheWordOnTheCarriedBackground)
{
    const Result<PageNumberPictures> pictures = PageNumberPictures::open();
    ASSERT_TRUE(pictures) << pictures.error();
    const std::span<const unsigned char> carried = pageNumberBackground();
    const Result<imaging::Image> background = imaging::decodeImage(
        {reinterpret_cast<const std::uint8_t*>(carried.data()), carried.size()});
    ASSERT_TRUE(background);

    const Result<std::vector<std::uint8_t>> file = pictures->render(7);
    ASSERT_TRUE(file);
    // Rendering the same number twice must give identical bytes.
    EXPECT_EQ(*file, *pictures->render(7)) << "the same page gives the same file";
    const Result<imaging::Image> picture = imaging::decodeImage(*file);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width(), 60);
    ASSERT_EQ(picture->height(), 20);

    // Left of x 36 the background stays (up to JPEG's small errors); right of
    // it dark digit pixels appear where the background is light.
    int changedLeft = 0, darkenedRight = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 60; ++x) {
            const imaging::Rgb before = background->pixel(x, y);
            const imaging::Rgb after = picture->pixel(x, y);
            const int drop = (before.r + before.g + before.b) - (after.r + after.g + after.b);
            // Columns 34 and 35 are counted by neither check, leaving a margin at the border; 60
            // over three summed channels allows for JPEG error.
            if (x < 34 && std::abs(drop) > 60)
                ++changedLeft;
            if (x >= 36 && drop > 150)
                ++darkenedRight;
        }
    }
    EXPECT_EQ(changedLeft, 0);
    EXPECT_GT(darkenedRight, 8);
}

} // namespace
} // namespace pf::gallery
