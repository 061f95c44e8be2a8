/*
 * Checks path-based file helpers: a size lookup with negative codes, directory creation with a
 * zero or nonzero result, folder creation that returns an errno value, a writability check and an
 * in-place write reporting a Status.
 */
#include "files/FileOperations.h"
#include "tests/support/TempFolder.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace pf::files {
namespace {

using testing::TempFolder;

TEST(FileOperations, FileSizeByName)
{
    TempFolder folder;
    folder.write("k2.bin", std::string(2048, 'x'));
    folder.write("empty", "");
    folder.makeFolder("sub");
    // -1 means nothing was found, including an empty path, a drive name and an unmatched wildcard;
    // -2 means a folder, with or without a trailing slash; a wildcard takes the size of its first
    // match.
    struct Case {
        std::string path;
        std::int64_t size;
    } const cases[] = {
        {"", -1},
        {"/", -2},
        {"C:", -1}, // no drives here
        {folder / "missing", -1},
        {folder / "sub", -2},
        {folder / "sub/", -2},
        {folder / "k2.bin", 2048},
        {folder / "empty", 0},
        {folder / "k?.b*", 2048}, // wildcards name the first match
        {folder / "*.none", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fileSizeByName(c.path), c.size);
    }
}

TEST(FileOperations, MakeDirectory)
{
    TempFolder folder;
    // makeDirectory gives nonzero on success and 0 on any failure, an existing folder included;
    // createFolder below returns 0 on success and an errno value otherwise.
    EXPECT_NE(makeDirectory(folder / "html"), 0);
    EXPECT_EQ(makeDirectory(folder / "html"), 0); // exists
    EXPECT_EQ(makeDirectory(folder / "a/b"), 0);  // parent missing
    EXPECT_EQ(makeDirectory(""), 0);
}

TEST(FileOperations, CreateFolderSaysWhyNot)
{
    TempFolder folder;
    folder.write("datei", "");
    EXPECT_EQ(createFolder(folder / "pictureforge", 0700), 0);
    // The requested 0700 shows up as owner-only read, write and search.
    EXPECT_EQ(std::filesystem::status(folder / "pictureforge").permissions(),
              std::filesystem::perms::owner_all);
    EXPECT_EQ(createFolder(folder / "pictureforge", 0700), EEXIST);
    // A plain file with the name also yields EEXIST.
    EXPECT_EQ(createFolder(folder / "datei", 0700), EEXIST);
    EXPECT_EQ(createFolder(folder / "a/b", 0700), ENOENT);

    EXPECT_TRUE(isWritableFolder(folder / "pictureforge"));
    EXPECT_FALSE(isWritableFolder(folder / "datei"));
    EXPECT_FALSE(isWritableFolder(folder / "fehlt"));
}

TEST(FileOperations, WriteFileInPlaceLeavesExactlyTheNewBytes)
{
    TempFolder folder;
    folder.write("bild.bmp", "an earlier, longer content that must vanish");
    const std::vector<std::uint8_t> bytes{'B', 'M', 0, 1};
    ASSERT_TRUE(writeFileInPlace(folder / "bild.bmp", bytes).ok());
    // The older, longer content is cut off, and the zero byte survives, so the length comes from
    // the vector, not from a terminating zero.
    EXPECT_EQ(folder.read("bild.bmp"), std::string("BM\0\1", 4));

    const Status noName = writeFileInPlace("", bytes);
    EXPECT_FALSE(noName.ok());
    const Status noFolder = writeFileInPlace(folder / "fehlt/bild.bmp", bytes);
    EXPECT_FALSE(noFolder.ok());
    // The error text names the failing path.
    EXPECT_NE(noFolder.error().find(folder / "fehlt/bild.bmp"), std::string::npos)
        << noFolder.error();
}

} // namespace
} // namespace pf::files
