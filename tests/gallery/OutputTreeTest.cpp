/*
 * Tests the helpers that name and place the gallery's files, split pictures into overview pages,
 * resolve picture-list entries and check the settings. Expectations are fixed strings and numbers,
 * so any change to a name or path format shows up here.
 */
#include "gallery/OutputTree.h"
#include "gallery/GallerySettings.h"
#include "gallery/PictureList.h"

#include <gtest/gtest.h>

namespace pf::gallery {
namespace {

TEST(OutputTree, NamesAndPathsAreJoinedWithSlashes)
{
    // Numbers are written in plain decimal without padding.
    EXPECT_EQ(viewPictureName(0), "img0.jpg");
    EXPECT_EQ(thumbnailName(12), "imgklein12.jpg");
    EXPECT_EQ(viewPageName(100), "view100.html");
    EXPECT_EQ(overviewPageName(3), "vorsch3.html");
    EXPECT_EQ(pageNumberPictureName(101), "seite101.jpg");
    // The output folder ends with a slash, and the sub-folder and name are joined after it.
    EXPECT_EQ(outputPath("/home/anna/Galerie/", kPictureFolder, "img7.jpg"),
              "/home/anna/Galerie/bilder/img7.jpg");
    // A folder without its trailing slash still gets exactly one slash.
    EXPECT_EQ(outputSubfolder("/home/anna/Galerie", kRawFolder), "/home/anna/Galerie/roh");
}

TEST(OutputTree, StartAddressIsAFileUrlOfTheFirstOverviewPage)
{
    EXPECT_EQ(galleryStartAddress("/srv/galerie/"), "file:///srv/galerie/html/vorsch0.html");
    // Space becomes %20 and '#' becomes %23, while the slashes stay.
    EXPECT_EQ(galleryStartAddress("/home/anna/Mein Urlaub #2/"),
              "file:///home/anna/Mein%20Urlaub%20%232/html/vorsch0.html");
}

TEST(OutputTree, PagingFollowsRowsTimesColumns)
{
    GallerySettings settings; // 6 rows of 4
    struct Case {
        int pictureCount;
        int lastPage;
    };
    // With 24 pictures per page the last index is (count - 1) / 24: 25 pictures give 24 / 24 = 1,
    // and 49 give 2.
    for (const Case c : {Case{1, 0}, {24, 0}, {25, 1}, {30, 1}, {48, 1}, {49, 2}}) {
        SCOPED_TRACE(c.pictureCount);
        EXPECT_EQ(lastPageIndex(settings, c.pictureCount), c.lastPage);
        EXPECT_EQ(pageCount(settings, c.pictureCount), c.lastPage + 1);
    }
    // A picture's page is its index divided by 24, so index 24 starts page 1.
    EXPECT_EQ(pageOfPicture(settings, 23), 0);
    EXPECT_EQ(pageOfPicture(settings, 24), 1);
    EXPECT_EQ(pageOfPicture(settings, 47), 1);

    settings.rows = 1;
    settings.columns = 1;
    // With one picture per page, 102 pictures make pages 0 to 101.
    EXPECT_EQ(lastPageIndex(settings, 102), 101);
    EXPECT_EQ(pageOfPicture(settings, 101), 101);
}

TEST(PictureList, PathsAndNamesDependOnTheSourceMode)
{
    PictureList folder{SourceMode::Folder, "/bilder/urlaub/", {{"a b.jpg", "1.50", "", ""}}};
    // In folder mode the entry name is joined to the source folder.
    EXPECT_EQ(entryPath(folder, 0), "/bilder/urlaub/a b.jpg");
    EXPECT_EQ(entryFileName(folder, 0), "a b.jpg");

    PictureList single{SourceMode::SingleFiles, "", {{"/tmp/x/c.png", "0.98", "", ""}}};
    // With single files the name is already the full path, and the file name is its last part.
    EXPECT_EQ(entryPath(single, 0), "/tmp/x/c.png");
    EXPECT_EQ(entryFileName(single, 0), "c.png");
}

TEST(GallerySettings, DefaultsAreValidAndRangesAreChecked)
{
    GallerySettings settings;
    settings.outputFolder = "/tmp/galerie/";
    // The defaults pass once an absolute output folder ending in a slash is set.
    EXPECT_TRUE(checkGallerySettings(settings).ok());

    struct Case {
        const char* what;
        void (*spoil)(GallerySettings&);
    };
    // Each case breaks exactly one rule; a style sheet that is turned on needs a path.
    const Case cases[] = {
        {"relative folder", [](GallerySettings& s) { s.outputFolder = "galerie/"; }},
        {"folder without slash", [](GallerySettings& s) { s.outputFolder = "/tmp/g"; }},
        {"rows 0", [](GallerySettings& s) { s.rows = 0; }},
        {"columns 11", [](GallerySettings& s) { s.columns = 11; }},
        {"quality 11", [](GallerySettings& s) { s.quality = 11; }},
        {"border 6", [](GallerySettings& s) { s.borderWidth = 6; }},
        {"font size 0", [](GallerySettings& s) { s.descriptionFontSize = 0; }},
        {"colour name", [](GallerySettings& s) { s.textColour = "red"; }},
        {"colour markup", [](GallerySettings& s) { s.backgroundColour = "#fff\"><"; }},
        {"style sheet unnamed", [](GallerySettings& s) { s.useStyleSheet = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case works on a copy, so one spoilt field never leaks into the next case.
        GallerySettings spoilt = settings;
        c.spoil(spoilt);
        const Status status = checkGallerySettings(spoilt);
        EXPECT_FALSE(status.ok());
        // A failing check must also say why.
        EXPECT_FALSE(status.error().empty());
    }
}

} // namespace
} // namespace pf::gallery
