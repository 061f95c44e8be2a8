/*
 * Tests the kilobyte size text and the two ways a picture list is made, by scanning a folder or
 * from picked files.
 */
#include "gallery/PictureSources.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace pf::gallery {
namespace {

TEST(PictureSources, SizeInKb)
{
    struct Case {
        std::int64_t bytes;
        const char* text;
    } const cases[] = {{1536, "1.50"}, {1000, "0.98"},           {0, "0.00"}, {-1, "-0.00"},
                       {-2, "-0.00"},  {1024 * 1024, "1024.00"}, {5, "0.00"}, {6, "0.01"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(sizeInKb(c.bytes), c.text);
    }
}

TEST(PictureSources, FolderListsJpegBmpPngThenJpegWebpHeicHeifAvifWithFoldersToo)
{
    const auto folder =
        std::filesystem::temp_directory_path() / ("pf-sources-" + std::to_string(::getpid()));
    // This is a folder whose name matches a picture pattern, so it is listed with the size of a
    // missing file.
    std::filesystem::create_directories(folder / "x.jpg");
    for (const char* name : {"b.png", "a.jpg", "c.bmp", "d.JPG", "notes.txt", "h.heif", "e.webp",
                             "f.jpeg", "g.HEIC", "a.heic", "i.avif"})
        std::ofstream(folder / name) << std::string(1536, 'x');
    // A link to a picture that is gone is listed like a missing file.
    std::filesystem::create_symlink(folder / "weg.jpg", folder / "y.jpg");

    // Names match their patterns without regard to case and are sorted by name within each
    // pattern; notes.txt matches none and is left out.
    const PictureList list = scanFolderPictures(folder.string());
    EXPECT_EQ(list.sourceMode, SourceMode::Folder);
    EXPECT_EQ(list.sourceFolder, folder.string() + "/");
    std::vector<std::string> rows;
    for (const PictureEntry& row : list.rows)
        rows.push_back(row.name + " " + row.sizeKb);
    // The old patterns in their order, then those that came later.
    EXPECT_EQ(rows, (std::vector<std::string>{"a.jpg 1.50", "d.JPG 1.50", "x.jpg -0.00",
                                              "y.jpg -0.00", "c.bmp 1.50", "b.png 1.50",
                                              "f.jpeg 1.50", "e.webp 1.50", "a.heic 1.50",
                                              "g.HEIC 1.50", "h.heif 1.50", "i.avif 1.50"}));
    EXPECT_EQ(entryPath(list, 1), folder.string() + "/d.JPG");

    const PictureList picked =
        pictureListFromFiles({(folder / "b.png").string(), (folder / "gone.jpg").string()});
    EXPECT_EQ(picked.sourceMode, SourceMode::SingleFiles);
    EXPECT_EQ(picked.rows[0].name, (folder / "b.png").string());
    EXPECT_EQ(picked.rows[1].sizeKb, "-0.00");
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace pf::gallery
