/*
 * Tests opening and reading input files against every kind of thing a path can name: a regular
 * file, a symbolic link followed or not, a missing name, a folder and each special file kind from
 * the test support. Each open either reports the three-byte size of the file it reached or a
 * reason and an errno value. A second test checks that readUpTo appends to the buffer it is given,
 * going on from where the last read stopped. The last test checks that readWholeFile refuses the
 * same kinds, and files over its size limit, with a message naming the path.
 */
#include "files/InputFile.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TempFolder.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace pf::files {
namespace {

using testing::TempFolder;

// With a period of 23, which divides no power of two, a read that dropped or repeated a block of
// any power-of-two size would give different text.
std::string patterned(std::size_t size)
{
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>('a' + i % 23);
    return text;
}

// Turns the bytes into a string so they compare directly with substr results and a mismatch prints
// as text.
std::string asText(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// What a reader may find at a path: "klein.txt" (three bytes), the folder
// "sub", "link.txt" to the file, and one of each special kind under its name.
void makeEveryKind(const TempFolder& folder)
{
    folder.write("klein.txt", "abc");
    folder.makeFolder("sub");
    std::filesystem::create_symlink(folder / "klein.txt", folder / "link.txt");
    for (const auto& kind : pf::testing::kSpecialFileKinds)
        ASSERT_TRUE(kind.make(folder / kind.name)) << kind.name;
}

TEST(InputFile, OpensOnlyRegularFilesAndSaysWhatIsThereInstead)
{
    TempFolder folder;
    // An ASSERT inside a helper only returns from that helper, so this wrapper is what stops the
    // test when a special file cannot be made.
    ASSERT_NO_FATAL_FAILURE(makeEveryKind(folder));
    struct Case {
        const char* what;
        std::string name;
        FollowLinks links;
        bool open;
        NotOpened why;
        int error;
    };
    // Only the missing name is expected to carry an errno value (ENOENT); every other refusal has
    // error 0 and is told apart by its NotOpened reason.
    std::vector<Case> cases = {
        {"a regular file", "klein.txt", FollowLinks::Yes, true, {}, 0},
        {"a link followed", "link.txt", FollowLinks::Yes, true, {}, 0},
        {"a link not followed", "link.txt", FollowLinks::No, false, NotOpened::SymbolicLink, 0},
        {"nothing there", "fehlt.txt", FollowLinks::Yes, false, NotOpened::Refused, ENOENT},
        {"a folder", "sub", FollowLinks::Yes, false, NotOpened::Folder, 0},
    };
    for (const auto& kind : pf::testing::kSpecialFileKinds) {
        // Refused, never waited on.
        cases.push_back({kind.name, kind.name, FollowLinks::Yes, false, NotOpened::NotRegular, 0});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const InputFile file(folder / c.name, c.links);
        ASSERT_EQ(file.isOpen(), c.open);
        if (c.open) {
            // Every case that opens reaches the same three-byte file, directly or through the
            // link.
            EXPECT_EQ(file.size(), 3u);
            continue;
        }
        EXPECT_EQ(file.failure().what, c.why);
        EXPECT_EQ(file.failure().error, c.error);
    }
}

// A build reads a picture's start, decides, then reads the rest: the second
// read goes on where the first stopped.
TEST(InputFile, ReadsTheStartThenGoesOnToTheEnd)
{
    TempFolder folder;
    const std::string content = patterned(100000);
    folder.write("bild.jpg", content);
    InputFile file(folder / "bild.jpg");
    ASSERT_TRUE(file.isOpen());
    ASSERT_EQ(file.size(), content.size());

    std::vector<std::uint8_t> bytes;
    // A return of 0 means no error; the empty buffer now holds the first 10 bytes.
    ASSERT_EQ(file.readUpTo(bytes, 10), 0);
    EXPECT_EQ(asText(bytes), content.substr(0, 10));
    ASSERT_EQ(file.readUpTo(bytes, 5), 0); // holds more already: nothing read
    // Asking for 7 bytes more than the file holds stops at its 100000 bytes without error, and
    // since the buffer equals the whole content, this read went on from byte 10.
    ASSERT_EQ(file.readUpTo(bytes, content.size() + 7), 0);
    EXPECT_EQ(asText(bytes), content); // the end of the file ends the read

    std::uint8_t more[4];
    // Once readUpTo has reached the end, a plain read gets zero bytes with error 0.
    const ReadCount after = file.read(more);
    EXPECT_EQ(after.bytes, 0u);
    EXPECT_EQ(after.error, 0);
}

TEST(ReadWholeFile, ReadsOnlyRegularFilesWithinTheLimits)
{
    TempFolder folder;
    ASSERT_NO_FATAL_FAILURE(makeEveryKind(folder));
    struct Case {
        const char* what;
        std::string name;
        ReadLimits limits;
        bool read;
    };
    // The first limit value is a byte count the file may reach but not pass ({3, true} reads the
    // three-byte file, {2, true} refuses it), the second whether links are followed; the folder
    // case uses an empty name, so the path is the folder itself.
    std::vector<Case> cases = {
        {"a regular file", "klein.txt", {}, true},
        {"at the size limit", "klein.txt", {3, true}, true},
        {"above the size limit", "klein.txt", {2, true}, false},
        {"a link followed", "link.txt", {}, true},
        {"a link not followed", "link.txt", {SIZE_MAX, false}, false},
        {"a folder", "", {}, false},
    };
    for (const auto& kind : pf::testing::kSpecialFileKinds)
        cases.push_back({kind.name, kind.name, {}, false}); // refused, never waited on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bytes = readWholeFile(folder / c.name, c.limits);
        EXPECT_EQ(bytes.ok(), c.read) << bytes.error();
        if (!c.read) {
            // Every refusal message contains the path it was given.
            EXPECT_NE(bytes.error().find(folder / c.name), std::string::npos) << bytes.error();
        }
    }
}

} // namespace
} // namespace pf::files
