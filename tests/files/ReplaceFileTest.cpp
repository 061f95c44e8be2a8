/*
 * Tests replaceFileByRename and copyFileByRename, which give a target name new content without
 * writing into the file that held it, and isScratchName, which recognises the temporary names
 * those calls use. A hard link made beforehand keeps pointing at the old file, so it shows whether
 * the old bytes were touched. StepLog records the disk steps taken during a call. namesIn compares
 * folder listings before and after to show that no scratch file is left, and modeOf checks which
 * permission bits the new file carries.
 */
#include "files/ReplaceFile.h"

#include "StepLog.h"
#include "files/ScratchName.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pf::files {
namespace {

using testing::StepLog;
using testing::TempFolder;
namespace fs = std::filesystem;

// Views the text's characters as bytes without copying; the span is only valid while the text it
// views lives.
std::span<const std::uint8_t> bytesOf(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The names in folder, sorted.
std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no order, so the names are sorted before lists are compared.
    std::sort(names.begin(), names.end());
    return names;
}

mode_t modeOf(const std::string& path)
{
    struct stat info {};
    ::lstat(path.c_str(), &info);
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
    return info.st_mode & 07777;
}

// The old file is never written: a second link to it keeps the old bytes,
// the name gets the new ones and the old file's permission bits, and nothing
// is flushed on the way.
TEST(ReplaceFile, NewFileTakesTheNameAndTheOldStaysWhole)
{
    TempFolder folder;
    folder.write("seite.html", "alt");
    ::chmod((folder / "seite.html").c_str(), 0640);
    // The second name shares the old file: had the call written into that file instead of renaming
    // a new one over the name, this name would show the new bytes too.
    fs::create_hard_link(folder / "seite.html", folder / "schnappschuss.html");
    StepLog log;
    ASSERT_TRUE(replaceFileByRename(folder / "seite.html", bytesOf("neu")).ok());
    EXPECT_EQ(folder.read("seite.html"), "neu");
    EXPECT_EQ(folder.read("schnappschuss.html"), "alt");
    EXPECT_EQ(modeOf(folder / "seite.html"), 0640u);
    // Exactly one write and one rename are logged: no flush step.
    EXPECT_EQ(log.steps, (std::vector{DiskStep::Write, DiskStep::Rename}));
    EXPECT_EQ(namesIn(folder.path()),
              (std::vector<std::string>{"schnappschuss.html", "seite.html"}));

    // A new file gets what the umask leaves of 0666, as a file opened for
    // writing would.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    // The mask was read by setting it and putting it straight back; with a mask of 022, for
    // example, the new file is expected at 0644.
    ASSERT_TRUE(replaceFileByRename(folder / "neu.html", bytesOf("")).ok());
    EXPECT_EQ(modeOf(folder / "neu.html"), 0666u & ~mask);
    EXPECT_EQ(folder.read("neu.html"), "");
}

// What may not be replaced stays as it is, and no scratch file is left.
TEST(ReplaceFile, RefusedTargetsStayAndLeaveNothingBehind)
{
    struct Case {
        const char* reason;
        std::function<std::string(const TempFolder&)> prepare; // returns the target
        // These cases depend on permission checks, which a process with effective user id 0 passes
        // anyway.
        bool onlyWithoutRoot = false;
    };
    const Case cases[] = {
        {"a folder",
         [](const TempFolder& f) {
             f.makeFolder("ziel");
             return f / "ziel";
         }},
        {"a symbolic link is not written through",
         [](const TempFolder& f) {
             f.write("woanders", "fremd");
             fs::create_symlink(f / "woanders", f / "ziel");
             return f / "ziel";
         }},
        {"a file its owner may not write",
         [](const TempFolder& f) {
             f.write("ziel", "geschützt");
             ::chmod((f / "ziel").c_str(), 0444);
             return f / "ziel";
         },
         true},
        {"a missing folder", [](const TempFolder& f) { return f / "fehlt/ziel"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        if (c.onlyWithoutRoot && ::geteuid() == 0)
            continue; // root may write any file
        TempFolder folder;
        const std::string target = c.prepare(folder);
        const std::vector<std::string> before = namesIn(folder.path());
        // Reads both names the cases create and joins them, so one comparison covers the link
        // case, whose bytes lie in "woanders", and the plain file case; a folder target compares
        // as a fixed word.
        const auto content = [&] {
            return fs::is_directory(target) ? std::string("Ordner")
                                            : folder.read("woanders") + folder.read("ziel");
        };
        const std::string contentBefore = content();
        EXPECT_FALSE(replaceFileByRename(target, bytesOf("neu")).ok());
        // The copy's source is made only for the copy call and removed again before the listing is
        // compared, so only files left by the calls themselves would show.
        folder.write("quelle", "kopie");
        EXPECT_FALSE(copyFileByRename(folder / "quelle", target).ok());
        fs::remove(folder / "quelle");
        // The same names as before: neither refused call left a scratch file.
        EXPECT_EQ(namesIn(folder.path()), before);
        EXPECT_EQ(content(), contentBefore);
    }
}

// A copy keeps the source's bytes, permission bits and time, and replaces
// the target without writing into it.
TEST(ReplaceFile, CopyReplacesByRename)
{
    TempFolder folder;
    folder.write("style.css", "body{}");
    ::chmod((folder / "style.css").c_str(), 0604);
    folder.makeFolder("html");
    folder.write("html/style.css", "old old old");
    // As in the replace test, this second name keeps the old file, so it shows whether the target
    // was written into.
    fs::create_hard_link(folder / "html/style.css", folder / "snapshot.css");
    // The source is set two days back, so a copy stamped with the current time would not match.
    fs::last_write_time(folder / "style.css",
                        fs::file_time_type::clock::now() - std::chrono::hours(48));
    ASSERT_TRUE(copyFileByRename(folder / "style.css", folder / "html/style.css").ok());
    EXPECT_EQ(folder.read("html/style.css"), "body{}");
    EXPECT_EQ(folder.read("snapshot.css"), "old old old");
    EXPECT_EQ(fs::last_write_time(folder / "html/style.css"),
              fs::last_write_time(folder / "style.css"));
    EXPECT_EQ(modeOf(folder / "html/style.css"), 0604u);
    // Only the target remains in html: the scratch file was renamed, not left beside it.
    EXPECT_EQ(namesIn(folder / "html"), std::vector<std::string>{"style.css"});

    // Copying a file onto itself is refused, and its bytes stay as they were.
    EXPECT_FALSE(copyFileByRename(folder / "style.css", folder / "style.css").ok());
    EXPECT_EQ(folder.read("style.css"), "body{}");
    // A missing source is refused before any file appears in html.
    EXPECT_FALSE(copyFileByRename(folder / "missing.css", folder / "html/x.css").ok());
    EXPECT_EQ(namesIn(folder / "html"), std::vector<std::string>{"style.css"});
}

TEST(ReplaceFile, ScratchNamesAreKnownByTheirForm)
{
    struct Case {
        const char* reason;
        std::string name;
        bool scratch;
    };
    const Case cases[] = {
        {"a stem and six characters", scratchStem("img0.jpg") + "a1B2c3", true},
        {"a long name's cut stem", scratchStem(std::string(300, 'x')) + "ZZZZZZ", true},
        {"the stem alone", scratchStem("img0.jpg"), false},
        {"without the leading dot", "img0.jpg.pictureforge-a1B2c3", false},
        {"a gallery name", "img0.jpg", false},
        {"five characters after the mark", ".a.pictureforge-12345", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(isScratchName(c.name), c.scratch);
        // Even with a 300-character name, whose stem is cut, the scratch name is no longer than
        // 255 + 6 characters.
        EXPECT_LE(c.name.size(), 255u + 6u);
    }
}

} // namespace
} // namespace pf::files
