// `pictureforge build` as a script sees it: its exit code for each outcome.

#include "cli/BuildCommand.h"

#include "imaging/JpegCodec.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pf::cli {
namespace {

using files::testing::TempFolder;

std::string smallJpeg()
{
    imaging::Image image(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y, {static_cast<std::uint8_t>(x * 6), 90, 7});
    const auto bytes = imaging::encodeJpeg(image, 8).value();
    return {bytes.begin(), bytes.end()};
}

TEST(BuildCommand, ExitCodeSaysHowTheBuildEnded)
{
    TempFolder temp;
    temp.makeFolder("gut");
    temp.write("gut/a.jpg", smallJpeg());
    temp.makeFolder("gemischt");
    temp.write("gemischt/a.jpg", smallJpeg());
    temp.write("gemischt/b.jpg", "kein Bild");
    temp.makeFolder("alt/bilder"); // an earlier gallery
    struct Case {
        const char* why;
        std::vector<std::string> arguments;
        int code;
    };
    const Case cases[] = {
        {"every picture built", {"--output", temp / "neu1", temp / "gut"}, 0},
        {"a picture could not be read", {"--output", temp / "neu2", temp / "gemischt"}, 1},
        {"a usage error: no output folder", {temp / "gut"}, 2},
        {"a usage error: an unknown option", {"--output", temp / "neu3", "--x", temp / "gut"}, 2},
        {"replacing the earlier gallery declined",
         {"--output", temp / "alt", "--replace=no", temp / "gut"},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(runBuildCommand(c.arguments), c.code);
    }
    EXPECT_TRUE(temp.exists("neu1/html/vorsch0.html"));
    EXPECT_TRUE(temp.exists("neu2/bilder/img0.jpg"));
    EXPECT_FALSE(temp.exists("neu3"));
    EXPECT_FALSE(temp.exists("alt/html"));
}

} // namespace
} // namespace pf::cli
