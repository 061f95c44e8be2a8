// View pictures and thumbnails of photos as cameras and phones store them:
// the picture as shown decides sizes and pixels.

#include "gallery/BuildGallery.h"
#include "gallery/OutputTree.h"
#include "gallery/PictureSources.h"
#include "gallery/ViewAndThumbnail.h"
#include "imaging/Decode.h"
#include "imaging/Orientation.h"
#include "tests/gallery/BuildWithCopies.h"
#include "tests/gallery/RecordingHost.h"
#include "tests/gallery/SourcePictures.h"
#include "tests/support/EncodedByTools.h"
#include "tests/support/TaggedPictures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace pf::gallery {
namespace {

// Largest difference between corresponding bytes of two images. It reads a.byteSize() bytes from
// both, so b is expected to be the same size as a.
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
    // With small pictures not kept, the 200-wide portrait is enlarged to the 400 view width.
    settings.keepSmallPictures = false;
    settings.quality = 9;
    const imaging::Image upright = testing::samplePicture(200, 400);

    imaging::Image firstView, firstThumbnail;
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        // The stored picture is made by applying the inverse of each orientation's transform to
        // the upright one. Orientations 6 and 8 turn in opposite directions and undo each other,
        // while every other orientation undoes itself. A reader that applies the tag's transform
        // therefore gets the upright portrait back.
        const imaging::Image stored = imaging::transformImage(
            upright, imaging::transformForOrientation(orientation == 6   ? 8
                                                      : orientation == 8 ? 6
                                                                         : orientation));
        const auto file = pf::testing::withExif(testing::jpegFile(stored, 10),
                                                pf::testing::exifBlock(orientation));
        Result<ViewAndThumbnail> made = makeViewAndThumbnail(file, settings);
        ASSERT_TRUE(made) << made.error();
        // The height follows the width in proportion: 200 x 400 becomes 400 x 800, and the
        // 160-wide thumbnail becomes 160 x 320, whatever the stored landscape's sides were.
        EXPECT_EQ(made->sizes.view, (PixelSize{400, 800}));
        EXPECT_EQ(made->sizes.thumbnail, (PixelSize{160, 320}));
        imaging::Image view = imaging::decodeImage(made->view).value();
        imaging::Image thumbnail = imaging::decodeImage(made->thumbnail).value();
        ASSERT_EQ(view.width(), 400);
        ASSERT_EQ(thumbnail.width(), 160);
        // Orientation 1 stores the picture as it is, so its results become the reference for the
        // other seven.
        if (orientation == 1) {
            firstView = std::move(view);
            firstThumbnail = std::move(thumbnail);
            continue;
        }
        // Each stored picture went through its own JPEG encoding, so bytes may differ a little. A
        // bound of 24 allows for that loss.
        EXPECT_LE(maxDifference(view, firstView), 24);
        EXPECT_LE(maxDifference(thumbnail, firstThumbnail), 24);
    }
}

// A phone's folder of HEIC and WebP photos builds a whole gallery: each
// picture its view picture and thumbnail in the folder's order, and with raw
// data each original copied beside them for the view pages' links.
TEST(RealPhotos, AFolderOfHeicAndWebpPhotosBuildsItsGallery)
{
    files::testing::TempFolder temp;
    const std::string folder = temp / "handy";
    temp.makeFolder("handy");
    // Each seed gives a different sample picture, encoded as a quality-10 JPEG for the tools to
    // convert.
    const auto jpeg = [](int width, int height, int seed) {
        return testing::jpegFile(testing::samplePicture(width, height, seed), 10);
    };
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> sources = {
        {"urlaub.heic", pf::testing::heicFrom(jpeg(300, 200, 1), "-q 90", "in.jpg")},
        {"strand.webp", pf::testing::webpFrom(jpeg(200, 300, 2))},
        {"berg.HEIF", pf::testing::heicFrom(jpeg(120, 80, 3), "-q 90", "in.jpg")},
    };
    for (const auto& [name, bytes] : sources) {
        // An empty encoding stops the test here, naming the file, before anything is written into
        // the folder.
        ASSERT_FALSE(bytes.empty()) << name;
        testing::writeFile(folder + "/" + name, bytes);
    }

    const PictureList list = scanFolderPictures(folder);
    std::vector<std::string> names;
    for (const PictureEntry& row : list.rows)
        names.push_back(row.name);
    // The scan accepts .heic, .webp and .HEIF alike. Its row order is what the picture numbers
    // below refer to: picture 0 is strand.webp.
    EXPECT_EQ(names, (std::vector<std::string>{"strand.webp", "urlaub.heic", "berg.HEIF"}));

    GallerySettings settings;
    settings.outputFolder = temp / "galerie/";
    settings.viewSize = ViewSize::W400;
    // Small pictures are kept, so none of these sources, all narrower than 400, is enlarged, and
    // each view keeps its source size.
    settings.keepSmallPictures = true;
    settings.includeRawData = true;
    testing::RecordingHost host;
    // If the build does not end as Built, the host's recorded calls are printed to show where it
    // stopped.
    const BuildReport report = testing::buildWithCopies(settings, list, host);
    ASSERT_EQ(report.outcome, BuildOutcome::Built) << ::testing::PrintToString(host.calls);
    EXPECT_TRUE(report.unreadable.empty() && report.unwritten.empty());
    // In scan order: strand 200 x 300, urlaub 300 x 200 and berg 120 x 80, the sizes the JPEGs
    // were made at.
    const imaging::ImageSize expected[] = {{200, 300}, {300, 200}, {120, 80}};
    for (int picture = 0; picture < 3; ++picture) {
        SCOPED_TRACE(names[static_cast<std::size_t>(picture)]);
        // The view picture's size is probed from its file without decoding it.
        const Result<imaging::ImageSize> view = imaging::probeImageSize(
            outputPath(settings.outputFolder, kPictureFolder, viewPictureName(picture)));
        ASSERT_TRUE(view) << view.error();
        EXPECT_EQ(*view, expected[picture]);
        // Each original must be in roh byte for byte under its own name. Names in one folder
        // cannot clash, so no numbering applies.
        EXPECT_EQ(testing::readFile(settings.outputFolder + "roh/" +
                                    names[static_cast<std::size_t>(picture)]),
                  testing::readFile(folder + "/" + names[static_cast<std::size_t>(picture)]));
    }
    // A page in html shows that pages were written as well as pictures.
    EXPECT_TRUE(std::filesystem::exists(settings.outputFolder + "html/vorsch0.html"));
}

} // namespace
} // namespace pf::gallery
