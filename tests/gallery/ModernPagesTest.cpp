// The modern design's pages as text: compared byte for byte with golden
// files in data/golden-modern/ (refresh as PagesGoldenTest describes, with
// --gtest_filter='ModernPages.*', and read the diff like code), and the
// rules a golden file cannot show at a glance.

#include "gallery/ModernOverviewPage.h"
#include "gallery/ModernStyle.h"
#include "gallery/ModernViewPage.h"
#include "gallery/RootPage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pf::gallery {
namespace {

const std::filesystem::path kGoldenFolder =
    std::filesystem::path(PF_GALLERY_TEST_DATA) / "golden-modern";

void expectGolden(const std::string& fileName, const std::string& actual)
{
    const std::filesystem::path path = kGoldenFolder / fileName;
    const char* update = std::getenv("PF_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path << " is missing";
    const std::string expected{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
    EXPECT_EQ(expected, actual) << path;
}

// Seven pictures, three a page: captions with markup and umlauts that must
// come out escaped, one picture whose sizes are unknown (it could not be
// read), one whose view picture's twin is less than twice as wide (named
// at its density) and one whose twins are no wider (named not at all). The
// last caption ends in a right-to-left override: set apart in <bdi>, it
// cannot turn the counter beside it into "(7 nov 7)".
std::vector<PagePicture> sevenPictures()
{
    std::vector<PagePicture> pictures;
    for (int i = 0; i < 7; ++i)
        pictures.push_back(
            {"Bild " + std::to_string(i), {{400, 300}, {160, 120}}, {{800, 600}, {320, 240}}});
    pictures[1].caption = "Sonnenuntergang <am> \"Strand\" & Meer";
    pictures[1].sharpSizes.view = {544, 408};
    pictures[2].caption = "Größte Brücke";
    pictures[4].sizes = {};
    pictures[4].sharpSizes = {};
    pictures[5].sharpSizes = pictures[5].sizes;
    pictures[6].caption = "abc\xE2\x80\xAE"; // U+202E
    return pictures;
}

GallerySettings modernSettings()
{
    GallerySettings settings;
    settings.pageDesign = PageDesign::Modern;
    settings.outputFolder = "/galerie/";
    settings.title = "Urlaub <2026> am Thunersee";
    settings.description = "Zwei Wochen\r\nim Berner Oberland";
    settings.rows = 1;
    settings.columns = 3;
    return settings;
}

TEST(ModernPages, OverviewAndViewPagesAsGolden)
{
    const std::vector<PagePicture> pictures = sevenPictures();
    GallerySettings settings = modernSettings();
    expectGolden("vorsch0.html", modernOverviewPage(settings, pictures, 0));
    expectGolden("vorsch2.html", modernOverviewPage(settings, pictures, 2));
    settings.descriptionPosition = DescriptionPosition::Bottom;
    settings.useStyleSheet = true;
    settings.styleSheetPath = "/eigen.css";
    expectGolden("vorsch1-bottom-style.html", modernOverviewPage(settings, pictures, 1));

    settings = modernSettings();
    expectGolden("view0.html", modernViewPage(settings, pictures, 0, "Bild 0.jpg"));
    settings.includeRawData = true;
    settings.descriptionOnAllPages = true;
    expectGolden("view1-raw-description.html",
                 modernViewPage(settings, pictures, 1, "Strand & Meer.jpg"));
    expectGolden("view6-last.html", modernViewPage(settings, pictures, 6, "Bild 6.jpg"));
    expectGolden("galerie.css", modernStyleSheet(settings));
    settings.backgroundColour = "#000080";
    settings.textColour = "#FFFF00";
    settings.borderWidth = 2;
    expectGolden("galerie-colours.css", modernStyleSheet(settings));
}

TEST(ModernPages, RootPageOfEachDesignLeadsToTheFirstOverviewPage)
{
    GallerySettings settings = modernSettings();
    expectGolden("index-modern.html", rootPage(settings));
    settings.pageDesign = PageDesign::Classic;
    expectGolden("index-classic.html", rootPage(settings));

    // Both are known again as the build's own; a user's page is not.
    EXPECT_TRUE(isRootPage(rootPage(settings)));
    settings.pageDesign = PageDesign::Modern;
    EXPECT_TRUE(isRootPage(rootPage(settings)));
    EXPECT_FALSE(isRootPage("<html><body><a href=\"html/vorsch0.html\">Meine Seite</a>"));
}

// The links of a page: the first, the last and two on either side, however
// many pages there are.
TEST(ModernPages, PageLinksStayFewWhateverThePageCount)
{
    struct Case {
        int page;
        int lastPage;
        std::vector<int> linked;
    };
    const Case cases[] = {
        {0, 0, {0}},
        {0, 1, {0, 1}},
        {0, 9, {0, 1, 2, 9}},
        {5, 9, {0, 3, 4, 5, 6, 7, 9}},
        {9, 9, {0, 7, 8, 9}},
        {3, 4, {0, 1, 2, 3, 4}},
        {5000, 99999, {0, 4998, 4999, 5000, 5001, 5002, 99999}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + " of " + std::to_string(c.lastPage));
        EXPECT_EQ(linkedPages(c.page, c.lastPage), c.linked);
    }
}

} // namespace
} // namespace pf::gallery
