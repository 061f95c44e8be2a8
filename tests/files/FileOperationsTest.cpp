#include "files/FileOperations.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace pf::files {
namespace {

using testing::TempFolder;

TEST(FileOperations, FileSizeByName)
{
    TempFolder folder;
    folder.write("k2.bin", std::string(2048, 'x'));
    folder.write("empty", "");
    folder.makeFolder("sub");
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

TEST(FileOperations, RemoveDirectoryFilesLeavesSubFoldersAndReportsOnlyRemoval)
{
    TempFolder folder;
    folder.makeFolder("out/sub");
    folder.write("out/a.html", "a");
    folder.write("out/b.jpg", "b");
    folder.write("out/sub/keep.jpg", "k");
    EXPECT_EQ(removeDirectoryFiles(folder / "out", "*.*"), 0);
    EXPECT_FALSE(folder.exists("out/a.html"));
    EXPECT_FALSE(folder.exists("out/b.jpg"));
    EXPECT_TRUE(folder.exists("out/sub/keep.jpg"));

    folder.makeFolder("flat");
    folder.write("flat/a.html", "a");
    folder.write("flat/b.jpg", "b");
    EXPECT_NE(removeDirectoryFiles(folder / "flat/", ""), 0);
    EXPECT_FALSE(folder.exists("flat"));

    folder.makeFolder("onlyjpg");
    folder.write("onlyjpg/a.html", "a");
    folder.write("onlyjpg/b.jpg", "b");
    EXPECT_EQ(removeDirectoryFiles(folder / "onlyjpg", "*.jpg"), 0);
    EXPECT_TRUE(folder.exists("onlyjpg/a.html"));
    EXPECT_FALSE(folder.exists("onlyjpg/b.jpg"));

    EXPECT_EQ(removeDirectoryFiles(folder / "missing", "*.*"), 0);
    EXPECT_EQ(removeDirectoryFiles("", "*.*"), 0);
}

TEST(FileOperations, CopyDirectoryFilesCreatesOneLevelAndReplaces)
{
    TempFolder folder;
    folder.makeFolder("src/sub.jpg");
    folder.write("src/a.jpg", "new a");
    folder.write("src/B.JPG", "b");
    folder.write("src/c.png", "c");
    EXPECT_EQ(copyDirectoryFiles(folder / "src", folder / "roh", "*.jpg"), 1);
    EXPECT_EQ(folder.read("roh/a.jpg"), "new a");
    EXPECT_EQ(folder.read("roh/B.JPG"), "b");
    EXPECT_FALSE(folder.exists("roh/c.png"));
    EXPECT_FALSE(folder.exists("roh/sub.jpg"));

    folder.write("src/a.jpg", "newer a");
    EXPECT_EQ(copyDirectoryFiles(folder / "src/", folder / "roh/", "*.jpg"), 1);
    EXPECT_EQ(folder.read("roh/a.jpg"), "newer a");

    EXPECT_EQ(copyDirectoryFiles(folder / "src", folder / "deep/er/roh", "*.jpg"), 0);
    EXPECT_EQ(copyDirectoryFiles(folder / "src", folder / "roh", "*.gif"), 0);
    EXPECT_EQ(copyDirectoryFiles("", folder / "roh", "*.jpg"), 0);
}

TEST(FileOperations, MakeDirectoryAndCopyFile)
{
    TempFolder folder;
    EXPECT_NE(makeDirectory(folder / "html"), 0);
    EXPECT_EQ(makeDirectory(folder / "html"), 0); // exists
    EXPECT_EQ(makeDirectory(folder / "a/b"), 0);  // parent missing
    EXPECT_EQ(makeDirectory(""), 0);

    folder.write("style.css", "body{}");
    folder.write("html/style.css", "old old old");
    std::filesystem::last_write_time(folder / "style.css",
                                     std::filesystem::file_time_type::clock::now() -
                                         std::chrono::hours(48));
    EXPECT_NE(copyFileReplacing(folder / "style.css", folder / "html/style.css"), 0);
    EXPECT_EQ(folder.read("html/style.css"), "body{}");
    EXPECT_EQ(std::filesystem::last_write_time(folder / "html/style.css"),
              std::filesystem::last_write_time(folder / "style.css"));
    EXPECT_EQ(copyFileReplacing(folder / "style.css", folder / "style.css"), 0);
    EXPECT_EQ(copyFileReplacing(folder / "missing.css", folder / "x.css"), 0);
    EXPECT_EQ(copyFileReplacing(folder / "style.css", folder / "html"), 0);
}

} // namespace
} // namespace pf::files
