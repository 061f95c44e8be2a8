/*
 * Tests how an output folder is checked, made and cleared before a gallery is written into it. The
 * checks cover whether earlier output exists, whether a source lies in a folder that would be
 * emptied, and whether a source is one of the output files. Every tree is built in a TempFolder,
 * so each test starts from an empty folder. The table-driven tests wrap each case in SCOPED_TRACE,
 * so a failure names its case.
 */
#include "gallery/OutputFolder.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace pf::gallery {
namespace {

using files::testing::TempFolder;

TEST(OutputFolder, OnlyExactNamesCountAsEarlierOutput)
{
    TempFolder temp;
    // An empty folder holds no earlier output.
    EXPECT_FALSE(hasEarlierOutput(temp.path()));
    temp.makeFolder("Bilder");
    temp.makeFolder("HTML");
    temp.write("roh.txt", "");
    // "Bilder" and "HTML" differ from the gallery's lowercase folder names only in case, and
    // "roh.txt" is not "roh", so none of the three counts.
    EXPECT_FALSE(hasEarlierOutput(temp.path()));
    temp.write("roh", ""); // a file of that name counts too
    // Only the name is looked at, not whether the entry is a folder.
    EXPECT_TRUE(hasEarlierOutput(temp.path()));
    // A folder that does not exist gives false rather than an error.
    EXPECT_FALSE(hasEarlierOutput(temp / "missing/"));
}

TEST(OutputFolder, FindsSourcePicturesInsideTheFoldersThatAreEmptied)
{
    TempFolder temp;
    temp.makeFolder("out/roh");
    temp.makeFolder("out/bilder/urlaub");
    temp.makeFolder("fotos");
    // The link resolves to out/roh, so paths must be compared after links are followed for the
    // "link" case to be found.
    std::filesystem::create_directory_symlink(temp / "out/roh", temp / "link");
    const std::string out = temp / "out/";

    struct Case {
        const char* what;
        PictureList pictures;
        RawFolder raw;
        std::optional<std::string> found;
    };
    // Only the roh and html sub-folders count as emptied, and roh only when the raw folder is
    // Replaced. A hit is reported as the folder's real path without a trailing slash, even when it
    // is reached through a link or through "./".
    const Case cases[] = {
        {"folder elsewhere",
         {SourceMode::Folder, temp / "fotos/", {}},
         RawFolder::Replaced,
         std::nullopt},
        {"the output folder itself is not emptied",
         {SourceMode::Folder, out, {}},
         RawFolder::Replaced,
         std::nullopt},
        {"a sub-folder is not entered",
         {SourceMode::Folder, temp / "out/bilder/urlaub/", {}},
         RawFolder::Replaced,
         std::nullopt},
        {"folder is roh",
         {SourceMode::Folder, temp / "out/roh/", {}},
         RawFolder::Replaced,
         temp / "out/roh"},
        {"roh is left alone without source-file copies",
         {SourceMode::Folder, temp / "out/roh/", {}},
         RawFolder::Untouched,
         std::nullopt},
        {"folder reached through a link",
         {SourceMode::Folder, temp / "link/", {}},
         RawFolder::Replaced,
         temp / "out/roh"},
        {"a picked file in html",
         {SourceMode::SingleFiles,
          "",
          {{temp / "fotos/a.jpg", "", "", ""}, {temp / "out/./html/b.jpg", "", "", ""}}},
         RawFolder::Untouched,
         temp / "out/html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sourceFolderInsideOutput(out, c.pictures, c.raw), c.found);
    }
}

// A source is an output only when device and inode both agree: inode
// numbers repeat across file systems, so a photo on a USB stick is not the
// view picture on the disk that happens to have its inode number.
TEST(OutputFolder, ASourceIsAnOutputOnlyWithTheSameDeviceAndInode)
{
    struct Case {
        const char* what;
        files::FileIdentity output;
        bool same;
    };
    // The first number is the device and the second the inode, as the cases below vary them.
    const files::FileIdentity source{7, 4242};
    const Case cases[] = {
        {"the same device and inode", {7, 4242}, true},
        {"the same inode on another device", {8, 4242}, false},
        {"another inode on the same device", {7, 4243}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This stands in for a real status call, so no files are needed. The source path gets
        // `source`, and any other path, here the output, gets the case's identity.
        const StatusOf statusOf = [&](const std::string& path, files::FollowLinks) {
            files::FileStatus status;
            status.kind = files::FileKind::Regular;
            status.links = 2; // a hard link: the same file under two names
            status.identity = path == "/fotos/a.jpg" ? source : c.output;
            return std::optional<files::FileStatus>(status);
        };
        // Output names are relative to the output folder, and a hit joins them to it: "/galerie/"
        // + "bilder/img0.jpg".
        const std::optional<SameFile> found =
            sourceAmongOutputs({"/fotos/a.jpg"}, "/galerie/", {"bilder/img0.jpg"}, statusOf);
        EXPECT_EQ(found, c.same ? std::optional<SameFile>(
                                      SameFile{"/fotos/a.jpg", "/galerie/bilder/img0.jpg"})
                                : std::nullopt);
    }
}

TEST(OutputFolder, MakesTheFolderWithItsParents)
{
    TempFolder temp;
    const std::string out = temp / "neu/tief/galerie/";
    // An empty result means success, with the missing parents made along the way.
    EXPECT_TRUE(makeOutputFolders(out).empty());
    EXPECT_TRUE(temp.exists("neu/tief/galerie/bilder"));
    EXPECT_TRUE(temp.exists("neu/tief/galerie/html"));

    // A file where the output folder should be cannot become one.
    temp.write("datei", "x");
    // On failure the result lists the folders that could not be made, here the output folder
    // itself with its slash.
    EXPECT_EQ(makeOutputFolders(temp / "datei/"), std::vector<std::string>{temp / "datei/"});
}

TEST(OutputFolder, RemovesOnlyTheGallerysOwnFiles)
{
    // "bilder/view1.html" is recorded but is made read-only below, and "roh/a.jpg" goes only when
    // roh is Replaced.
    const std::vector<std::string> recorded = {"bilder/img0.jpg", "html/vorsch0.html", "roh/a.jpg",
                                               "bilder/view1.html", "bilder/seite0.jpg"};
    struct Case {
        const char* what;
        bool withRecord;
        RawFolder raw;
        std::vector<std::string> gone; // every other entry stays
    };
    // Without a record, files go by the names the gallery writes. So "img007.jpg" (a leading
    // zero), "Urlaub.jpg", "notizen.txt" and "index.html" stay.
    const Case cases[] = {
        {"no record: names of the gallery's own forms go, a link itself, not its target",
         false,
         RawFolder::Untouched,
         {"bilder/img0.jpg", "bilder/imgklein12.jpg", "bilder/hr.jpg", "bilder/seite0.jpg",
          "html/vorsch0.html", "html/style.css"}},
        {"no record: the copies in roh bear the user's names, so roh keeps everything",
         false,
         RawFolder::Replaced,
         {"bilder/img0.jpg", "bilder/imgklein12.jpg", "bilder/hr.jpg", "bilder/seite0.jpg",
          "html/vorsch0.html", "html/style.css"}},
        {"record: only what it names, roh left alone without copies",
         true,
         RawFolder::Untouched,
         {"bilder/img0.jpg", "html/vorsch0.html", "bilder/seite0.jpg"}},
        {"record: roh too when copies are asked for",
         true,
         RawFolder::Replaced,
         {"bilder/img0.jpg", "html/vorsch0.html", "bilder/seite0.jpg", "roh/a.jpg"}},
    };
    // The tree of an earlier gallery among the user's own files.
    const std::vector<std::string> files = {
        "bilder/img0.jpg",   "bilder/imgklein12.jpg", "bilder/img007.jpg", "bilder/hr.jpg",
        "bilder/Urlaub.jpg", "bilder/notizen.txt",    "bilder/view1.html", "html/vorsch0.html",
        "html/style.css",    "html/index.html",       "roh/a.jpg",         "roh/IMG_0001.CR2"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder temp;
        const std::string out = temp / "galerie/";
        for (const char* folder : {"galerie/bilder/alt", "galerie/html", "galerie/roh"})
            temp.makeFolder(folder);
        for (const std::string& file : files)
            temp.write("galerie/" + file, "x");
        temp.write("ziel.txt", "fremd");
        // seite0.jpg is a link to a file outside the gallery. Only the link may go, which is
        // checked against ziel.txt at the end of the loop.
        std::filesystem::create_symlink(temp / "ziel.txt", out + "bilder/seite0.jpg");
        // Read-only: kept even where the record names it.
        std::filesystem::permissions(out + "bilder/view1.html", std::filesystem::perms::owner_read);

        BuildRecord record;
        for (const std::string& file : recorded)
            record.addFile(file);
        const std::vector<std::string> kept =
            removeEarlierOutput(out, c.withRecord ? &record : nullptr, c.raw);

        std::vector<std::string> expectedKept;
        for (const std::string& file : files) {
            const bool gone = std::find(c.gone.begin(), c.gone.end(), file) != c.gone.end();
            EXPECT_EQ(std::filesystem::exists(out + file), !gone) << file;
            // The kept list reports only what was looked at: roh entries appear only when roh is
            // emptied.
            if (!gone && (c.raw == RawFolder::Replaced || !file.starts_with("roh/")))
                expectedKept.push_back(out + file);
        }
        // A sub-folder is reported with a trailing slash and is not entered.
        expectedKept.push_back(out + "bilder/alt/");
        // The returned list is compared in sorted order.
        std::sort(expectedKept.begin(), expectedKept.end());
        EXPECT_EQ(kept, expectedKept);
        EXPECT_EQ(temp.read("ziel.txt"), "fremd");
    }
}

TEST(OutputFolder, AFolderLeftEmptyGoesAndSubFoldersAreNotEntered)
{
    TempFolder temp;
    const std::string out = temp / "galerie/";
    temp.makeFolder("galerie/bilder");
    temp.makeFolder("galerie/html/eigen");
    temp.write("galerie/bilder/img0.jpg", "x");
    temp.write("galerie/html/eigen/vorsch0.html", "x");
    temp.write("galerie/keep.txt", "x");

    // bilder is left empty and is removed. html keeps its sub-folder, which is reported and not
    // entered. keep.txt at the top level is neither removed nor listed.
    EXPECT_EQ(removeEarlierOutput(out, nullptr, RawFolder::Replaced),
              std::vector<std::string>{out + "html/eigen/"});
    EXPECT_FALSE(temp.exists("galerie/bilder"));
    EXPECT_TRUE(temp.exists("galerie/html/eigen/vorsch0.html"));
    EXPECT_TRUE(temp.exists("galerie/keep.txt"));
}

} // namespace
} // namespace pf::gallery
