#include "files/FileSlots.h"
#include "files/AtomicFile.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
    EXPECT_EQ(folder.read("page.html"), std::string("abc\r\n\r\n<head>\r\x00\xff", 16));

    // Closed: writes reach no file.
    EXPECT_EQ(files.writeLine("lost"), 0u);
    EXPECT_EQ(folder.read("page.html").size(), 16u);
}

TEST(FileSlots, FailedCreateLeavesNoCurrentFile)
{
    TempFolder folder;
    FileSlotTable files;
    ASSERT_NE(files.createFileSlot(1, folder / "view0.html"), 0);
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
    const auto unnumbered = files.createFileSlot(-1, folder / "c");
    ASSERT_NE(unnumbered, 0);
    files.writeText("c");
    files.closeFileSlot(static_cast<int>(unnumbered));
    files.closeFileSlot(0);
    EXPECT_EQ(folder.read("a") + folder.read("b") + folder.read("c"), "abc");
}

TEST(AtomicFile, ReplacesWholeOrNothing)
{
    TempFolder folder;
    const std::string target = folder / "ftp.dat";
    const std::vector<std::uint8_t> first{'o', 'n', 'e'};
    ASSERT_TRUE(writeFileAtomically(target, first, 0600).ok());
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(readWholeFile(target).value(), first);

    const std::vector<std::uint8_t> second(100000, 'x');
    ASSERT_TRUE(writeFileAtomically(target, second).ok());
    EXPECT_EQ(readWholeFile(target).value(), second);
    ::stat(target.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0600u); // an existing file keeps its permissions

    folder.makeFolder("dir");
    const Status intoFolder = writeFileAtomically(folder / "dir", first);
    EXPECT_FALSE(intoFolder.ok());
    const Status missingParent = writeFileAtomically(folder / "no/such", first);
    EXPECT_FALSE(missingParent.ok());
    EXPECT_NE(missingParent.error().find("no/such"), std::string::npos);
    EXPECT_FALSE(readWholeFile(folder / "absent").ok());
    // A name as long as a folder entry may be still leaves room for the
    // temporary file's.
    const std::string longest(255, 'n');
    EXPECT_TRUE(writeFileAtomically(folder / longest, first).ok());
    EXPECT_TRUE(writeFileAtomically(folder / longest, second).ok());
    EXPECT_EQ(readWholeFile(folder / longest).value(), second);
    // No temporary files are left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              3);
}

TEST(AtomicFile, ReadsOnlyRegularFilesWithinTheLimits)
{
    TempFolder folder;
    folder.write("klein.txt", "abc");
    std::filesystem::create_symlink(folder / "klein.txt", folder / "link.txt");
    struct Case {
        const char* what;
        std::string name;
        ReadLimits limits;
        bool read;
    };
    std::vector<Case> cases = {
        {"a regular file", "klein.txt", {}, true},
        {"at the size limit", "klein.txt", {3, true}, true},
        {"above the size limit", "klein.txt", {2, true}, false},
        {"a link followed", "link.txt", {}, true},
        {"a link not followed", "link.txt", {SIZE_MAX, false}, false},
        {"a folder", "", {}, false},
    };
    for (const auto& kind : pf::testing::kSpecialFileKinds) {
        ASSERT_TRUE(kind.make(folder / kind.name)) << kind.name;
        cases.push_back({kind.name, kind.name, {}, false}); // refused, never waited on
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bytes = readWholeFile(folder / c.name, c.limits);
        EXPECT_EQ(bytes.ok(), c.read) << bytes.error();
        if (!c.read) {
            EXPECT_NE(bytes.error().find(folder / c.name), std::string::npos) << bytes.error();
        }
    }
}

} // namespace
} // namespace pf::files
