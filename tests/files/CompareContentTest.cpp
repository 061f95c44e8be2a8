/*
 * Checks holdsExactly, which tells whether a path names a regular file whose bytes equal a given
 * buffer. The cases change the last byte or the length by one and add a link, a missing name and a
 * FIFO, each of which must compare unequal.
 */
#include "files/CompareContent.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace pf::files {
namespace {

using testing::TempFolder;

TEST(CompareContent, HoldsExactlyOnlyTheSameBytesInARegularFile)
{
    TempFolder folder;
    // Longer than one piece of the comparison, so that a fault at a piece's
    // edge shows.
    std::string content(70000, 'p');
    // Only the final byte differs from the rest, so last-differs.jpg parts from the buffer only in
    // the last piece read.
    content.back() = 'q';
    folder.write("same.jpg", content);
    folder.write("last-differs.jpg", content.substr(0, content.size() - 1) + 'r');
    folder.write("shorter.jpg", content.substr(0, content.size() - 1));
    folder.write("longer.jpg", content + 'x');
    folder.write("empty.html", "");
    std::filesystem::create_symlink(folder / "same.jpg", folder / "link.jpg");
    // Opening a FIFO with no writer can block, so this case expects false without any wait.
    ASSERT_TRUE(pf::testing::makeFifo(folder / "fifo.jpg"));
    const std::vector<std::uint8_t> bytes(content.begin(), content.end());
    struct Case {
        const char* what;
        std::string name;
        std::vector<std::uint8_t> bytes;
        bool same;
    } const cases[] = {
        {"the same bytes", "same.jpg", bytes, true},
        {"the last byte differs", "last-differs.jpg", bytes, false},
        {"the file is one byte shorter", "shorter.jpg", bytes, false},
        {"the file is one byte longer", "longer.jpg", bytes, false},
        {"an empty file and no bytes", "empty.html", {}, true},
        {"a link to the same bytes is never written through", "link.jpg", bytes, false},
        {"nothing there", "missing.jpg", {}, false},
        {"a FIFO, not waited on", "fifo.jpg", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty file against no bytes counts as equal.
        EXPECT_EQ(holdsExactly(folder / c.name, c.bytes), c.same);
    }
}

} // namespace
} // namespace pf::files
