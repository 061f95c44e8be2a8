/*
 * Checks AppendFile, which adds lines to a file that must already exist. One test expects each
 * append to land at the file's current end even after the file is rewritten from outside; the
 * other expects a missing name or a symbolic link to stay unopened and untouched.
 */
#include "files/AppendFile.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace pf::files {
namespace {

using testing::TempFolder;

TEST(AppendFile, AppendsLinesAtTheEndOfAnExistingFile)
{
    TempFolder folder;
    folder.write("record", "header\n");
    {
        AppendFile record(folder / "record");
        ASSERT_TRUE(record.isOpen());
        EXPECT_TRUE(record.append("+ one\n"));
        EXPECT_TRUE(record.append("- two\n"));
        // The file changed under the record: the next line still lands at
        // its end, not where the last one stopped.
        folder.write("record", "header\nother\n");
        EXPECT_TRUE(record.append("+ three\n"));
    }
    // The two lines appended before the outside rewrite vanish with it; only the later one
    // remains, after the new content.
    EXPECT_EQ(folder.read("record"), "header\nother\n+ three\n");
}

TEST(AppendFile, NeverCreatesAFileNorWritesThroughALink)
{
    TempFolder folder;
    folder.write("elsewhere", "keep");
    std::filesystem::create_symlink(folder / "elsewhere", folder / "record");
    for (const char* name : {"record", "missing"}) {
        SCOPED_TRACE(name);
        AppendFile record(folder / name);
        EXPECT_FALSE(record.isOpen());
        EXPECT_FALSE(record.append("+ one\n"));
    }
    // The link's target keeps its bytes, so nothing was written through the link.
    EXPECT_EQ(folder.read("elsewhere"), "keep");
    EXPECT_FALSE(folder.exists("missing"));
}

} // namespace
} // namespace pf::files
