// View pictures and thumbnails of photos as cameras and phones store them:
// the picture as shown decides sizes and pixels.

#include "gallery/ViewAndThumbnail.h"
#include "imaging/Decode.h"
#include "imaging/Orientation.h"
#include "tests/gallery/SourcePictures.h"
#include "tests/support/TaggedPictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace pf::gallery {
namespace {

int maxDifference(const imaging::Image& a, const imaging::Image& b)
{
    int worst = 0;
    for (std::size_t i = 0; i < a.byteSize(); ++i)
        worst = std::max(worst, std::abs(int(a.data()[i]) - int(b.data()[i])));
    return worst;
}

// A portrait photo (shown 200 x 400) stored through each of the 8
// orientations gives the same portrait view picture and thumbnail: the
// portrait rules apply (width 400, height following), not those of the
// stored landscape.
TEST(RealPhotos, EveryOrientationGivesTheSameUprightViewAndThumbnail)
{
    GallerySettings settings;
    settings.viewSize = ViewSize::W400;
    settings.thumbSize = ThumbSize::W160;
    settings.keepSmallPictures = false;
    settings.quality = 9;
    const imaging::Image upright = testing::samplePicture(200, 400);

    imaging::Image firstView, firstThumbnail;
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        const imaging::Image stored = imaging::transformImage(
            upright, imaging::transformForOrientation(orientation == 6   ? 8
                                                      : orientation == 8 ? 6
                                                                         : orientation));
        const auto file = pf::testing::withExif(testing::jpegFile(stored, 10),
                                                pf::testing::exifBlock(orientation));
        Result<ViewAndThumbnail> made = makeViewAndThumbnail(file, settings);
        ASSERT_TRUE(made) << made.error();
        EXPECT_EQ(made->sizes.view, (PixelSize{400, 800}));
        EXPECT_EQ(made->sizes.thumbnail, (PixelSize{160, 320}));
        imaging::Image view = imaging::decodeImage(made->view).value();
        imaging::Image thumbnail = imaging::decodeImage(made->thumbnail).value();
        ASSERT_EQ(view.width(), 400);
        ASSERT_EQ(thumbnail.width(), 160);
        if (orientation == 1) {
            firstView = std::move(view);
            firstThumbnail = std::move(thumbnail);
            continue;
        }
        EXPECT_LE(maxDifference(view, firstView), 24);
        EXPECT_LE(maxDifference(thumbnail, firstThumbnail), 24);
    }
}

} // namespace
} // namespace pf::gallery
