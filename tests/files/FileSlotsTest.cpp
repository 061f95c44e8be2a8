/*
 * Checks FileSlotTable, which opens files in numbered slots and writes to the one created last.
 * writeLine adds CR LF and returns the byte count, writeText writes the text as given, and
 * writeBytes returns 1 for a write of its bytes and 0 when given none.
 */
#include "files/FileSlots.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace pf::files {
namespace {

using testing::TempFolder;

TEST(FileSlots, WritesGoToTheCurrentFileByteForByte)
{
    TempFolder folder;
    folder.write("page.html", "an earlier, longer content that must vanish");
    FileSlotTable files;
    ASSERT_NE(files.createFileSlot(0, folder / "page.html"), 0);
    EXPECT_EQ(files.writeLine("abc"), 5u);
    EXPECT_EQ(files.writeLine(""), 2u);
    EXPECT_EQ(files.writeText("<head>\r"), 7u);
    EXPECT_EQ(files.writeText(""), 0u);
    EXPECT_EQ(files.writeBytes("\x00\xff", 2), 1);
    EXPECT_EQ(files.writeBytes("x", 0), 0);
    files.closeFileSlot(0);
    // The 16 bytes are 5 for abc with CR LF, 2 for the empty line, 7 for the text and 2 raw bytes.
    EXPECT_EQ(folder.read("page.html"), std::string("abc\r\n\r\n<head>\r\x00\xff", 16));

    // Closed: writes reach no file.
    EXPECT_EQ(files.writeLine("lost"), 0u);
    // After the close, writeLine returns 0 and the file keeps its 16 bytes.
    EXPECT_EQ(folder.read("page.html").size(), 16u);
}

TEST(FileSlots, FailedCreateLeavesNoCurrentFile)
{
    TempFolder folder;
    FileSlotTable files;
    ASSERT_NE(files.createFileSlot(1, folder / "view0.html"), 0);
    // The failed create leaves no current file at all, so the writes below reach neither file and
    // view0.html stays empty.
    EXPECT_EQ(files.createFileSlot(0, folder / "missing/vorsch0.html"), 0);
    EXPECT_EQ(files.writeText("nowhere"), 0u);
    EXPECT_EQ(files.writeLine("nowhere"), 0u);
    EXPECT_EQ(files.writeBytes("x", 1), 0);
    files.closeFileSlot(1);
    EXPECT_EQ(folder.read("view0.html"), "");
}

TEST(FileSlots, CreatingAgainInASlotClosesTheOldFile)
{
    TempFolder folder;
    FileSlotTable files;
    ASSERT_NE(files.createFileSlot(0, folder / "a"), 0);
    files.writeText("a");
    ASSERT_NE(files.createFileSlot(0, folder / "b"), 0);
    files.writeText("b");
    // -1 asks for a slot without a given number; the returned value is the number to close it
    // with.
    const auto unnumbered = files.createFileSlot(-1, folder / "c");
    ASSERT_NE(unnumbered, 0);
    files.writeText("c");
    files.closeFileSlot(static_cast<int>(unnumbered));
    files.closeFileSlot(0);
    // Creating b in slot 0 closed a, and each file holds only its own byte.
    EXPECT_EQ(folder.read("a") + folder.read("b") + folder.read("c"), "abc");
}

} // namespace
} // namespace pf::files
