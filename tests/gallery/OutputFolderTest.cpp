#include "gallery/OutputFolder.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace pf::gallery {
namespace {

using files::testing::TempFolder;

TEST(OutputFolder, OnlyExactNamesCountAsEarlierOutput)
{
    TempFolder temp;
    EXPECT_FALSE(hasEarlierOutput(temp.path()));
    temp.makeFolder("Bilder");
    temp.makeFolder("HTML");
    temp.write("roh.txt", "");
    EXPECT_FALSE(hasEarlierOutput(temp.path()));
    temp.write("roh", ""); // a file of that name counts too
    EXPECT_TRUE(hasEarlierOutput(temp.path()));
    EXPECT_FALSE(hasEarlierOutput(temp / "missing/"));
}

TEST(OutputFolder, FindsSourcePicturesInsideTheFoldersThatAreEmptied)
{
    TempFolder temp;
    temp.makeFolder("out/roh");
    temp.makeFolder("out/bilder/urlaub");
    temp.makeFolder("fotos");
    std::filesystem::create_directory_symlink(temp / "out/roh", temp / "link");
    const std::string out = temp / "out/";

    struct Case {
        const char* what;
        PictureList pictures;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {"folder elsewhere", {SourceMode::Folder, temp / "fotos/", {}}, std::nullopt},
        {"the output folder itself is not emptied", {SourceMode::Folder, out, {}}, std::nullopt},
        {"a sub-folder is not entered",
         {SourceMode::Folder, temp / "out/bilder/urlaub/", {}},
         std::nullopt},
        {"folder is roh", {SourceMode::Folder, temp / "out/roh/", {}}, temp / "out/roh"},
        {"folder reached through a link",
         {SourceMode::Folder, temp / "link/", {}},
         temp / "out/roh"},
        {"a picked file in html",
         {SourceMode::SingleFiles,
          "",
          {{temp / "fotos/a.jpg", "", "", ""}, {temp / "out/./html/b.jpg", "", "", ""}}},
         temp / "out/html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sourceFolderInsideOutput(out, c.pictures), c.found);
    }
}

TEST(OutputFolder, MakesTheFolderWithItsParentsAndEmptiesTheOldTree)
{
    TempFolder temp;
    const std::string out = temp / "neu/tief/galerie/";
    EXPECT_TRUE(makeOutputFolders(out).empty());
    EXPECT_TRUE(temp.exists("neu/tief/galerie/bilder"));
    EXPECT_TRUE(temp.exists("neu/tief/galerie/html"));

    temp.write("neu/tief/galerie/bilder/img0.jpg", "x");
    temp.makeFolder("neu/tief/galerie/roh");
    temp.write("neu/tief/galerie/roh/a.jpg", "x");
    temp.write("neu/tief/galerie/keep.txt", "x");
    removeEarlierOutput(out);
    EXPECT_FALSE(temp.exists("neu/tief/galerie/bilder"));
    EXPECT_FALSE(temp.exists("neu/tief/galerie/html"));
    EXPECT_FALSE(temp.exists("neu/tief/galerie/roh"));
    EXPECT_TRUE(temp.exists("neu/tief/galerie/keep.txt"));

    // A file where the output folder should be cannot become one.
    temp.write("datei", "x");
    EXPECT_EQ(makeOutputFolders(temp / "datei/"), std::vector<std::string>{temp / "datei/"});
}

} // namespace
} // namespace pf::gallery
