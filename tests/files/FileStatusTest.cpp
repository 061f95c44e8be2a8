#include "files/FileStatus.h"
#include "tests/support/TempFolder.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace pf::files {
namespace {

using testing::TempFolder;

TEST(FileStatus, TellsKindSizeAndTimeOfWhatIsThere)
{
    TempFolder folder;
    folder.write("bild.jpg", "12345");
    folder.makeFolder("bilder");
    std::filesystem::create_symlink(folder / "bild.jpg", folder / "link.jpg");
    std::filesystem::create_symlink(folder / "fehlt.jpg", folder / "dangling.jpg");
    // A time with nanoseconds, as a preview compares it.
    const timespec times[2] = {{1'000'000'000, 5}, {1'000'000'000, 5}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder / "bild.jpg").c_str(), times, 0), 0);

    const std::optional<FileStatus> picture = fileStatus(folder / "bild.jpg");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->kind, FileKind::Regular);
    EXPECT_EQ(picture->size, 5u);
    EXPECT_EQ(picture->modified, 1'000'000'000'000'000'005);

    struct Case {
        const char* what;
        std::string name;
        FollowLinks links;
        std::optional<FileKind> kind; // nullopt: no status
    } const cases[] = {
        {"a folder", "bilder", FollowLinks::Yes, FileKind::Folder},
        {"a link followed", "link.jpg", FollowLinks::Yes, FileKind::Regular},
        {"a link taken as it is", "link.jpg", FollowLinks::No, FileKind::SymbolicLink},
        {"a link to nothing followed", "dangling.jpg", FollowLinks::Yes, std::nullopt},
        {"a link to nothing taken as it is", "dangling.jpg", FollowLinks::No,
         FileKind::SymbolicLink},
        {"nothing there", "fehlt.jpg", FollowLinks::Yes, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<FileStatus> status = fileStatus(folder / c.name, c.links);
        ASSERT_EQ(status.has_value(), c.kind.has_value());
        if (status) {
            EXPECT_EQ(status->kind, *c.kind);
        }
    }
}

// A build compares its sources with its outputs by identity: a hard link or
// a followed link is the same file, a copy is not.
TEST(FileStatus, SameIdentityExactlyForTheSameFile)
{
    TempFolder folder;
    folder.write("bild.jpg", "pixels");
    folder.write("kopie.jpg", "pixels");
    std::filesystem::create_hard_link(folder / "bild.jpg", folder / "hard.jpg");
    std::filesystem::create_symlink(folder / "bild.jpg", folder / "link.jpg");
    const FileIdentity original = fileStatus(folder / "bild.jpg")->identity;
    EXPECT_EQ(fileStatus(folder / "hard.jpg")->identity, original);
    EXPECT_EQ(fileStatus(folder / "link.jpg")->identity, original);
    EXPECT_NE(fileStatus(folder / "link.jpg", FollowLinks::No)->identity, original);
    EXPECT_NE(fileStatus(folder / "kopie.jpg")->identity, original);
}

// A stamp moves with every write, even one whose modification time is set
// back afterwards, and with a replacement by another file; its text form
// reads back exactly and refuses anything else.
TEST(FileStamp, MovesWithEveryChangeAndReadsBackFromText)
{
    TempFolder folder;
    folder.write("bild.jpg", "abc");
    const std::string path = folder / "bild.jpg";
    const FileStamp first = fileStamp(path).value();
    EXPECT_EQ(fileStamp(path), first) << "nothing changed";
    const auto time = std::filesystem::last_write_time(path);
    folder.write("bild.jpg", "abd");
    std::filesystem::last_write_time(path, time);
    const FileStamp rewritten = fileStamp(path).value();
    EXPECT_EQ(rewritten.size, first.size);
    EXPECT_EQ(rewritten.modified, first.modified);
    EXPECT_NE(rewritten, first) << "the change time moved with the write";
    EXPECT_FALSE(fileStamp(folder.path())) << "a folder has no stamp";

    EXPECT_EQ(fileStampFromText(fileStampToText(rewritten)), rewritten);
    for (const char* text : {"", "1:2:3:4", "1:2:3:4:5:6", "1:2:x:4:5", "1:2:3:4:5 ", "-1:2:3:4:5"})
        EXPECT_FALSE(fileStampFromText(text)) << text;
    EXPECT_EQ(fileStampFromText("1:2:3:-4:5"), (FileStamp{{1, 2}, 3, -4, 5}));
}

// A stamp stands for the content only once its change time is a second old:
// a write in the same clock tick as the stamp would not move it.
TEST(FileStamp, IsSettledOnlyOnceItsChangeTimeIsASecondOld)
{
    TempFolder folder;
    folder.write("bild.jpg", "abc");
    const std::string path = folder / "bild.jpg";
    EXPECT_TRUE(fileStamp(path));
    EXPECT_FALSE(settledFileStamp(path)) << "just written";
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(settledFileStamp(path), fileStamp(path));
    EXPECT_EQ(settledStamp(path, *fileStamp(path)), fileStamp(path));
    EXPECT_FALSE(settledFileStamp(folder / "fehlt.jpg"));
}

// A stamp is trusted only on a file system known to keep its own change
// time; on sshfs or exfat-fuse the change time follows the modification
// time, so a photo rewritten in place with its time set back would keep a
// stale view picture.
TEST(FileStamp, IsTrustedOnlyWhereTheFileSystemKeepsItsOwnChangeTime)
{
    struct Case {
        unsigned long type;
        bool trusted;
        const char* name;
    } const cases[] = {
        {0xEF53, true, "ext4"},
        {0x58465342, true, "xfs"},
        {0x9123683E, true, "btrfs"},
        {0x01021994, true, "tmpfs"},
        {0x65735546, false, "fuse and fuseblk (sshfs, exfat-fuse, ntfs-3g)"},
        {0x4D44, false, "vfat"},
        {0x2011BAB0, false, "exfat"},
        {0x7366746E, false, "ntfs3"},
        {0xFF534D42, false, "cifs"},
        {0x12345678, false, "a file system nobody knows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileSystemKeepsChangeTime(c.type), c.trusted);
    }
}

} // namespace
} // namespace pf::files
