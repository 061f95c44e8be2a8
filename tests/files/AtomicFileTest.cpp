#include "files/AtomicFile.h"
#include "StepLog.h"
#include "files/DiskSteps.h"
#include "files/InputFile.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

namespace pf::files {
namespace {

using testing::StepLog;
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

// Without the file's flush before the rename a crash can leave an empty
// target; without the folder's flush after it, the old content can return.
TEST(AtomicFile, FlushesTheFileBeforeTheRenameAndTheFolderAfterIt)
{
    TempFolder folder;
    folder.write("bild.jpg", "old picture");
    folder.write("record", "old record");
    const std::vector<std::uint8_t> bytes{'n', 'e', 'w'};
    struct Case {
        const char* what;
        std::string name;
        std::function<Status(const std::string&)> replace;
    } const cases[] = {
        {"a new file", "ftp.dat",
         [&](const std::string& path) { return writeFileAtomically(path, bytes, 0600, true); }},
        {"the program's own file replaced", "record",
         [&](const std::string& path) { return writeFileAtomically(path, bytes); }},
        {"a user's file rewritten", "bild.jpg",
         [&](const std::string& path) { return rewriteFileAtomically(path, bytes); }},
    };
    std::string folderPath = folder.path();
    folderPath.pop_back(); // the folder as the rename's target names it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StepLog log;
        ASSERT_TRUE(c.replace(folder / c.name).ok());
        ASSERT_EQ(log.steps, (std::vector{DiskStep::Write, DiskStep::FlushFile, DiskStep::Rename,
                                          DiskStep::FlushFolder}));
        // The bytes are written and flushed in the temporary file beside
        // the target, which then takes its place.
        EXPECT_EQ(log.paths[1], log.paths[0]);
        EXPECT_TRUE(log.paths[0].starts_with(folder / ("." + c.name + ".pictureforge-")))
            << log.paths[0];
        EXPECT_EQ(log.paths[2], folder / c.name);
        EXPECT_EQ(log.paths[3], folderPath);
        EXPECT_EQ(folder.read(c.name), "new");
    }
}

} // namespace
} // namespace pf::files
