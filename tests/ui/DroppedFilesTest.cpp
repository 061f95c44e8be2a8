// The text a file manager hands over on a drop, turned into paths.

#include "ui/DroppedFiles.h"

#include <gtest/gtest.h>

namespace pf::ui {
namespace {

// Each case gives the dropped text, the local paths expected from it in their order, and a reason
// shown through SCOPED_TRACE.
TEST(DroppedFiles, AddressesBecomeLocalPaths)
{
    struct Case {
        const char* dropped;
        std::vector<std::string> paths;
        const char* reason;
    } const cases[] = {
        {"file:///home/anna/a.jpg\r\nfile:///home/anna/b.jpg\r\n",
         {"/home/anna/a.jpg", "/home/anna/b.jpg"},
         "a uri-list, lines ended by CR LF"},
        {"file:///home/anna/Gr%C3%BC%C3%9Fe%20und%25.jpg",
         {"/home/anna/Grüße und%.jpg"},
         "percent-encoded bytes, UTF-8 and the % itself"},
        {"file://localhost/tmp/x.png\nfile://andere/tmp/y.png\nhttp://example.org/z.jpg",
         {"/tmp/x.png"},
         "localhost is this machine; other machines and schemes name no local file"},
        {"# ein Kommentar\n/tmp/ordner\n\nrelativ.jpg\n",
         {"/tmp/ordner"},
         "plain absolute paths pass; comments, empty lines and relative names do not"},
        {"file:///tmp/a%00b.jpg\nfile:///tmp/%zz%4",
         {"/tmp/%zz%4"},
         "an encoded NUL names nothing; a broken escape stays as it is"},
        {"", {}, "nothing dropped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Lines that are neither a local file address nor an absolute path vanish without an
        // error, so a drop with nothing usable, like the empty one, yields an empty vector.
        EXPECT_EQ(droppedPaths(c.dropped), c.paths);
    }
}

} // namespace
} // namespace pf::ui
