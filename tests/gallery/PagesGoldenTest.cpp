// Both page kinds compared byte for byte with golden files in
// data/golden/<case>/. To refresh them after a deliberate change, run
//   PF_UPDATE_GOLDEN=1 ./pf_gallery_tests --gtest_filter='PagesGolden.*'
// and read the diff of data/golden like code before committing it.

#include "gallery/OutputTree.h"
#include "gallery/OverviewPage.h"
#include "gallery/RawCopies.h"
#include "gallery/ViewPage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace pf::gallery {
namespace {

// PF_GALLERY_TEST_DATA is a compile-time definition naming the test data folder.
const std::filesystem::path kGoldenFolder = std::filesystem::path(PF_GALLERY_TEST_DATA) / "golden";

bool updatingGoldens()
{
    const char* flag = std::getenv("PF_UPDATE_GOLDEN");
    // Only exactly "1" rewrites the goldens; "true" or "0" compare as usual.
    return flag != nullptr && std::string(flag) == "1";
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reading in binary keeps CR LF bytes exactly as stored.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Points at the first differing byte, with a little context, since the
// differences that matter here are invisible ones (CR against CR LF).
std::string firstDifference(const std::string& expected, const std::string& actual)
{
    // `at` ends at the first differing byte or at the shorter length. For example, "ab\r\n"
    // against "ab\n" gives 2.
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    const auto around = [&](const std::string& text) {
        std::string shown;
        // This shows up to 20 bytes on each side of `at`, clamped at the start of the text.
        for (std::size_t i = at < 20 ? 0 : at - 20; i < text.size() && i < at + 20; ++i) {
            const char c = text[i];
            shown += c == '\r'   ? std::string("\\r")
                     : c == '\n' ? std::string("\\n")
                                 : std::string(1, c);
        }
        return shown;
    };
    return "first difference at byte " + std::to_string(at) + "\n  golden: " + around(expected) +
           "\n  actual: " + around(actual);
}

void expectGolden(const std::string& caseName, const std::string& fileName,
                  const std::string& actual)
{
    const std::filesystem::path path = kGoldenFolder / caseName / fileName;
    if (updatingGoldens()) {
        std::filesystem::create_directories(path.parent_path());
        // The update run writes and returns without comparing, so it cannot fail on a difference.
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    // ASSERT returns only from this helper, so the loop goes on to the next page.
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing; see the top of this file";
    const std::string expected = readFile(path);
    // Comparing with == keeps whole pages out of the failure message, which shows only the window
    // around the difference.
    EXPECT_TRUE(expected == actual) << path << ": " << firstDifference(expected, actual);
}

PictureList folderOf(int count)
{
    // Every entry gets the size text "1.00" and empty remaining fields.
    PictureList list{SourceMode::Folder, "/fotos/urlaub/", {}};
    for (int i = 0; i < count; ++i)
        list.rows.push_back({"bild" + std::to_string(i) + ".jpg", "1.00", "", ""});
    return list;
}

struct GoldenCase {
    std::string name;
    std::function<void(GallerySettings&)> configure;
    PictureList pictures;
    std::vector<int> viewPages; // empty: every view page
};

GallerySettings baseSettings()
{
    GallerySettings settings;
    settings.outputFolder = "/tmp/galerie/";
    // The title carries a character outside ASCII, so it shows how such characters are written.
    settings.title = "Urlaub an der Küste";
    // Markup passes unchanged; only characters outside ASCII become references.
    settings.description = "Sonne & <b>Meer</b>\r\nzweite Zeile: 20 °C";
    return settings;
}

std::vector<GoldenCase> goldenCases()
{
    return {
        {"description-top", [](GallerySettings&) {}, folderOf(3), {}},
        {"description-bottom-all-pages-rule-images",
         [](GallerySettings& s) {
             s.descriptionPosition = DescriptionPosition::Bottom;
             s.descriptionOnAllPages = true;
             s.ruleAsImage = true;
             s.descriptionFontSize = 3;
             s.borderWidth = 2;
             s.backgroundColour = "#F0F0F0";
             s.textColour = "#1A2B3C";
         },
         folderOf(3),
         {}},
        {"description-top-all-pages-style-sheet-no-rules",
         [](GallerySettings& s) {
             s.descriptionOnAllPages = true;
             s.useStyleSheet = true;
             s.styleSheetPath = "/fotos/galerie.css";
             s.ruleAbove = false;
             s.ruleBelow = false;
             s.title.clear();
         },
         folderOf(2),
         {}},
        {"rule-above-only-empty-description",
         [](GallerySettings& s) {
             s.ruleBelow = false;
             s.description.clear();
             s.descriptionOnAllPages = true;
         },
         folderOf(2),
         {}},
        {"raw-data-folder",
         [](GallerySettings& s) { s.includeRawData = true; },
         PictureList{
             SourceMode::Folder,
             "/fotos/urlaub/",
             {{"Strand am Meer.jpg", "", "", ""}, {"Düne.png", "", "", ""}, {"c.bmp", "", "", ""}}},
         {}},
        {"raw-data-single-files",
         [](GallerySettings& s) { s.includeRawData = true; },
         PictureList{SourceMode::SingleFiles,
                     "",
                     {{"/fotos/2004/x.jpg", "", "", ""},
                      {"/fotos/2005/x.jpg", "", "", ""},
                      {"/fotos/2005/y.jpg", "", "", ""}}},
         {}},
        {"one-picture", [](GallerySettings&) {}, folderOf(1), {}},
        {"thirty-pictures-6x4",
         [](GallerySettings& s) { s.description.clear(); },
         folderOf(30),
         {0, 1, 23, 24, 28, 29}},
    };
}

TEST(PagesGolden, EveryPageMatchesItsGoldenFile)
{
    for (const GoldenCase& golden : goldenCases()) {
        SCOPED_TRACE(golden.name);
        GallerySettings settings = baseSettings();
        golden.configure(settings);
        const int count = static_cast<int>(golden.pictures.size());
        // Overview pages run from 0 to the last page index inclusive.
        for (int page = 0; page <= lastPageIndex(settings, count); ++page)
            expectGolden(golden.name, overviewPageName(page), overviewPage(settings, count, page));

        // This gives one raw-copy name per picture, indexed like the pictures.
        const std::vector<std::string> rawNames = rawCopyNames(golden.pictures);
        std::vector<int> views = golden.viewPages;
        if (views.empty()) {
            for (int i = 0; i < count; ++i)
                views.push_back(i);
        }
        for (const int i : views) {
            expectGolden(golden.name, viewPageName(i),
                         viewPage(settings, count, i, rawNames[static_cast<std::size_t>(i)]));
        }
    }
    if (updatingGoldens())
        GTEST_SKIP() << "golden files rewritten; read their diff before committing";
}

TEST(OverviewPage, LinksEveryPageBeyondOneHundredAndOne)
{
    GallerySettings settings;
    settings.rows = 1;
    settings.columns = 1;
    // One picture per page over 150 pictures makes 150 pages, well beyond 101.
    const std::string page = overviewPage(settings, 150, 0);
    EXPECT_NE(page.find("<a href=\"vorsch0.html\">"), std::string::npos);
    EXPECT_NE(page.find("<a href=\"vorsch101.html\">"), std::string::npos);
    // The link to the last page carries its page-number picture and closes the page.
    EXPECT_NE(page.find("<a href=\"vorsch149.html\"><image src=\"../bilder/seite149.jpg\" "
                        "border=\"1\"></a>&nbsp;</center></body></html>"),
              std::string::npos);
    // The row is the same on every page, so it can be built once.
    EXPECT_EQ(overviewPage(settings, 150, 149, pageLinkRow(149)), overviewPage(settings, 150, 149));
}

} // namespace
} // namespace pf::gallery
