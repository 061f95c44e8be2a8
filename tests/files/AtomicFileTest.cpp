#include "files/AtomicFile.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

namespace pf::files {
namespace {

using testing::TempFolder;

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

} // namespace
} // namespace pf::files
