#include "gallery/PictureSizes.h"

#include <gtest/gtest.h>

namespace pf::gallery {
namespace {

TEST(PictureSizes, FollowTheSizeTable)
{
    struct Case {
        PixelSize loaded;
        ViewSize viewSize;
        ThumbSize thumbSize;
        bool keepSmallPictures;
        PixelSize view;
        PixelSize thumbnail;
    };
    const Case cases[] = {
        {{1600, 1200}, ViewSize::W400, ThumbSize::W160, true, {400, 300}, {160, 120}},
        // Portraits keep their proportions: higher than the nominal label.
        {{1200, 1600}, ViewSize::W400, ThumbSize::W160, true, {400, 533}, {160, 213}},
        {{1200, 1600}, ViewSize::W800, ThumbSize::W160, true, {800, 1067}, {160, 213}},
        // 682.5 rounds to the even 682.
        {{2048, 1365}, ViewSize::W1024, ThumbSize::W160, true, {1024, 682}, {160, 107}},
        {{300, 200}, ViewSize::W1024, ThumbSize::W160, true, {300, 200}, {160, 107}},
        {{300, 200}, ViewSize::W400, ThumbSize::W160, false, {400, 267}, {160, 107}},
        {{150, 100}, ViewSize::W640, ThumbSize::W160, true, {150, 100}, {150, 100}},
        // Only pictures below 400 x 400 are left alone: 800 x 600 is enlarged.
        {{800, 600}, ViewSize::W1024, ThumbSize::W160, true, {1024, 768}, {160, 120}},
        // The thumbnail threshold is 160 for every thumbnail size.
        {{140, 100}, ViewSize::W400, ThumbSize::W80, true, {140, 100}, {140, 100}},
        // Strictly below: exactly 400 wide is scaled, one side at the limit too.
        {{400, 300}, ViewSize::W640, ThumbSize::W160, true, {640, 480}, {160, 120}},
        {{399, 400}, ViewSize::W400, ThumbSize::W120, true, {400, 401}, {120, 120}},
        {{159, 160}, ViewSize::W400, ThumbSize::W160, true, {159, 160}, {160, 161}},
        {{3000, 2000}, ViewSize::Original, ThumbSize::W160, true, {3000, 2000}, {160, 107}},
        {{3000, 2000}, ViewSize::Original, ThumbSize::W120, false, {3000, 2000}, {120, 80}},
        // Below both thresholds and not kept: scaled up to both widths.
        {{150, 100}, ViewSize::W400, ThumbSize::W80, false, {400, 267}, {80, 53}},
        // The ratio is a 32-bit float: 177 / 144 * 120 is 147.5 exactly, but
        // the float ratio makes it 147.49999..., so 147; 219 / 144 * 120 is
        // 182.5 exactly (even: 182), the float product 182.500005 gives 183.
        {{144, 177}, ViewSize::W400, ThumbSize::W120, false, {400, 492}, {120, 147}},
        {{144, 219}, ViewSize::W400, ThumbSize::W120, false, {400, 608}, {120, 183}},
        // A picture too flat for one row at the target width keeps one row.
        {{32767, 10}, ViewSize::W400, ThumbSize::W80, true, {400, 1}, {80, 1}},
        // Too tall for the largest side at the target width: capped at 32767
        // high, the width following the proportions (720 * 32767 / 30000 is
        // 786.4); the thumbnail fits.
        {{720, 30000}, ViewSize::W1024, ThumbSize::W160, true, {786, 32767}, {160, 6667}},
        {{100, 32767}, ViewSize::W400, ThumbSize::W160, false, {100, 32767}, {100, 32767}},
        {{1, 32767}, ViewSize::W640, ThumbSize::W80, false, {1, 32767}, {1, 32767}},
        // Exactly the largest side is not capped.
        {{400, 32767}, ViewSize::W400, ThumbSize::W160, false, {400, 32767}, {160, 13107}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.loaded.width << " x " << c.loaded.height << " view "
                     << static_cast<int>(c.viewSize) << " thumb " << static_cast<int>(c.thumbSize)
                     << " keep " << c.keepSmallPictures);
        const PictureSizes sizes =
            computePictureSizes(c.loaded, c.viewSize, c.thumbSize, c.keepSmallPictures);
        EXPECT_EQ(sizes.view, c.view);
        EXPECT_EQ(sizes.thumbnail, c.thumbnail);
    }
}

} // namespace
} // namespace pf::gallery
