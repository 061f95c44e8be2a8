/*
 * Checks how rawCopyNames gives each picture row the file name of its copy, and how copyRawData
 * writes those copies into a "roh" folder under the output folder. singleFiles builds single-file
 * lists in which each full path is a row's name. The names rawCopyNames returns are handed
 * unchanged to copyRawData, which returns the paths it could not write, so an empty result means
 * every copy arrived. Real files live in a TempFolder, whose / operator joins its path with a
 * relative one.
 */
#include "gallery/RawCopies.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace pf::gallery {
namespace {

using files::testing::TempFolder;

PictureList singleFiles(std::vector<std::string> paths)
{
    // Single-file mode with an empty folder: each row's name is the whole source path, and its
    // other three fields stay empty.
    PictureList list{SourceMode::SingleFiles, "", {}};
    for (std::string& path : paths)
        list.rows.push_back({std::move(path), "", "", ""});
    return list;
}

TEST(RawCopyNames, EqualNamesFromDifferentFilesBecomeDistinct)
{
    struct Case {
        const char* what;
        std::vector<std::string> paths;
        std::vector<std::string> names;
    };
    // Fourth case traced: /c/x-2.jpg keeps its own name, so the second x.jpg cannot become x-2.jpg
    // and gets x-3.jpg. The last case shows that names are compared with their letter case.
    const Case cases[] = {
        {"distinct names stay", {"/a/x.jpg", "/b/y.jpg"}, {"x.jpg", "y.jpg"}},
        {"later equal names are numbered",
         {"/a/x.jpg", "/b/x.jpg", "/c/x.jpg"},
         {"x.jpg", "x-2.jpg", "x-3.jpg"}},
        {"one file listed twice shares its copy",
         {"/a/x.jpg", "/b/x.jpg", "/a/x.jpg", "/b/x.jpg"},
         {"x.jpg", "x-2.jpg", "x.jpg", "x-2.jpg"}},
        {"a numbered name never takes a real file's name",
         {"/a/x.jpg", "/b/x.jpg", "/c/x-2.jpg"},
         {"x.jpg", "x-3.jpg", "x-2.jpg"}},
        {"names without extension or with a leading dot",
         {"/a/README", "/b/README", "/a/.bild", "/b/.bild"},
         {"README", "README-2", ".bild", ".bild-2"}},
        {"case differs: different names", {"/a/X.jpg", "/b/x.jpg"}, {"X.jpg", "x.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SCOPED_TRACE puts the case's description on any failure in this iteration.
        EXPECT_EQ(rawCopyNames(singleFiles(c.paths)), c.names);
    }

    // A folder holds no two equal names: rows keep theirs.
    const PictureList folder{
        SourceMode::Folder, "/f/", {{"a.jpg", "", "", ""}, {"b.png", "", "", ""}}};
    // In folder mode the folder path is not put in front of the names: each row's name is its
    // copy's name.
    EXPECT_EQ(rawCopyNames(folder), (std::vector<std::string>{"a.jpg", "b.png"}));
}

TEST(CopyRawData, SingleFilesWithEqualNamesAllArrive)
{
    TempFolder temp;
    temp.makeFolder("a");
    temp.makeFolder("b");
    temp.makeFolder("out");
    temp.write("a/x.jpg", "first");
    temp.write("b/x.jpg", "second");
    const PictureList list = singleFiles({temp / "a/x.jpg", temp / "b/x.jpg"});
    GallerySettings settings;
    settings.outputFolder = temp / "out/";

    // Both sources are called x.jpg. The second arrives under the x-2.jpg that rawCopyNames gave
    // it instead of overwriting the first.
    EXPECT_TRUE(copyRawData(settings, list, rawCopyNames(list)).empty());
    EXPECT_EQ(temp.read("out/roh/x.jpg"), "first");
    EXPECT_EQ(temp.read("out/roh/x-2.jpg"), "second");
}

TEST(CopyRawData, FolderModeCopiesEveryPictureFileOfTheFolder)
{
    TempFolder temp;
    temp.makeFolder("src/sub.jpg"); // a folder with a picture's name is skipped
    temp.makeFolder("out/roh");     // an existing "roh" is used as it is
    temp.write("src/a.jpg", "A");
    temp.write("src/Removed.JPG", "R"); // left out of the list, copied all the same
    temp.write("src/c.bmp", "C");
    temp.write("src/d.png", "D");
    temp.write("src/notes.txt", "N");
    // The list names only a.jpg, yet every picture file in the folder is expected in roh: the
    // capitalised .JPG counts, notes.txt does not.
    const PictureList list{SourceMode::Folder, temp / "src/", {{"a.jpg", "", "", ""}}};
    GallerySettings settings;
    settings.outputFolder = temp / "out/";

    EXPECT_TRUE(copyRawData(settings, list, rawCopyNames(list)).empty());
    EXPECT_EQ(temp.read("out/roh/a.jpg"), "A");
    EXPECT_EQ(temp.read("out/roh/Removed.JPG"), "R");
    EXPECT_EQ(temp.read("out/roh/c.bmp"), "C");
    EXPECT_EQ(temp.read("out/roh/d.png"), "D");
    EXPECT_FALSE(temp.exists("out/roh/notes.txt"));
    EXPECT_FALSE(temp.exists("out/roh/sub.jpg"));
}

TEST(CopyRawData, ReportsWhatCouldNotBeWritten)
{
    TempFolder temp;
    temp.makeFolder("out");
    temp.write("a.jpg", "A");
    GallerySettings settings;
    settings.outputFolder = temp / "out/";

    // A missing source leaves its copy unwritten; the others still arrive.
    const PictureList list = singleFiles({temp / "missing.jpg", temp / "a.jpg"});
    // The missing source is reported by the path its copy would have had in roh, not by its source
    // path, and the copy of a.jpg is still made.
    EXPECT_EQ(copyRawData(settings, list, rawCopyNames(list)),
              std::vector<std::string>{temp / "out/roh/missing.jpg"});
    EXPECT_EQ(temp.read("out/roh/a.jpg"), "A");

    // A file where the folder should be: nothing can be copied.
    TempFolder blocked;
    // A plain file named roh stands where the copy folder belongs, and the only path reported is
    // roh itself, not one per picture.
    blocked.write("roh", "not a folder");
    settings.outputFolder = blocked.path();
    EXPECT_EQ(copyRawData(settings, list, rawCopyNames(list)),
              std::vector<std::string>{blocked / "roh"});
}

} // namespace
} // namespace pf::gallery
