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
