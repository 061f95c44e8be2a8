// `pictureforge rotate`: files turned in place in their own format, each
// reported; failures leave their file as it was.

#include "cli/RotateCommand.h"

#include "imaging/Bmp.h"
#include "imaging/Decode.h"
#include "imaging/JpegCodec.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

namespace pf::cli {
namespace {

using files::testing::TempFolder;

std::string asText(const Result<std::vector<std::uint8_t>>& bytes)
{
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

imaging::Image plain(int width, int height)
{
    imaging::Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           {static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4), 7});
    return image;
}

std::string jpegOf(int width, int height)
{
    return asText(imaging::encodeJpeg(plain(width, height), 9));
}

imaging::ImageSize sizeOf(const std::string& content)
{
    const auto size =
        imaging::probeImageSize(std::vector<std::uint8_t>(content.begin(), content.end()));
    return size ? *size : imaging::ImageSize{};
}

struct Outcome {
    int code = -1;
    std::string out, errors;
};

Outcome rotate(const std::vector<std::string>& arguments)
{
    std::ostringstream out, errors;
    Outcome run;
    run.code = runRotateCommand(arguments, out, errors);
    run.out = out.str();
    run.errors = errors.str();
    return run;
}

TEST(RotateCommand, UsageErrorsTouchNothing)
{
    TempFolder temp;
    const std::string picture = jpegOf(32, 16);
    temp.write("a.jpg", picture);
    const std::string file = temp / "a.jpg";
    const std::vector<std::vector<std::string>> cases = {{},
                                                         {file},
                                                         {"--angle", "45", file},
                                                         {"--angle", "-90", file},
                                                         {"--angle=90"},
                                                         {"--winkel", "90", file},
                                                         {"--angle"}};
    for (const auto& arguments : cases) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const Outcome run = rotate(arguments);
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.errors.find("pictureforge rotate: "), std::string::npos) << run.errors;
        EXPECT_EQ(temp.read("a.jpg"), picture);
    }
    const Outcome help = rotate({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out.rfind("usage: pictureforge rotate --angle 90|180|270 FILE...", 0), 0u);
}

TEST(RotateCommand, TurnsEachFileInItsFormatAndReportsIt)
{
    TempFolder temp;
    temp.write("ganz.jpg", jpegOf(32, 16)); // whole 16 x 16 blocks
    temp.write("rand.jpg", jpegOf(30, 18)); // partial blocks: encoded again
    temp.write("bild.bmp", asText(imaging::encodeBmp(plain(5, 3))));
    temp.write("echt.jpg", jpegOf(48, 16));
    std::filesystem::create_symlink(temp / "echt.jpg", temp / "verweis.jpg");

    const Outcome run = rotate({"--angle", "90", temp / "ganz.jpg", temp / "rand.jpg",
                                temp / "bild.bmp", temp / "verweis.jpg"});
    EXPECT_EQ(run.code, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.out,
              temp / "ganz.jpg" + ": turned 90 degrees clockwise (JPEG, without loss)\n" +
                  temp / "rand.jpg" +
                  ": turned 90 degrees clockwise (JPEG, encoded again at top quality)\n" +
                  temp / "bild.bmp" + ": turned 90 degrees clockwise (BMP, without loss)\n" +
                  temp / "verweis.jpg" + ": turned 90 degrees clockwise (JPEG, without loss)\n");
    EXPECT_EQ(sizeOf(temp.read("ganz.jpg")), (imaging::ImageSize{16, 32}));
    EXPECT_EQ(sizeOf(temp.read("rand.jpg")), (imaging::ImageSize{18, 30}));
    EXPECT_EQ(temp.read("bild.bmp").substr(0, 2), "BM");
    EXPECT_EQ(sizeOf(temp.read("bild.bmp")), (imaging::ImageSize{3, 5}));
    // The link still points at the picture, which is turned.
    EXPECT_TRUE(std::filesystem::is_symlink(temp / "verweis.jpg"));
    EXPECT_EQ(sizeOf(temp.read("echt.jpg")), (imaging::ImageSize{16, 48}));
}

TEST(RotateCommand, AFileThatCannotBeReadOrTurnedStaysAndTheOthersAreStillTurned)
{
    TempFolder temp;
    temp.write("gut.jpg", jpegOf(32, 32));
    temp.write("notiz.jpg", "kein Bild");
    const Outcome run =
        rotate({"--angle", "180", temp / "fehlt.jpg", temp / "notiz.jpg", temp / "gut.jpg"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, temp / "gut.jpg" + ": turned 180 degrees clockwise (JPEG, without loss)\n");
    std::istringstream lines(run.errors);
    std::string line;
    for (const char* name : {"fehlt.jpg", "notiz.jpg"}) {
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_EQ(line.rfind("pictureforge rotate: " + temp / name + ": ", 0), 0u) << line;
        EXPECT_NE(line.find("(the file is unchanged)"), std::string::npos) << line;
    }
    EXPECT_EQ(temp.read("notiz.jpg"), "kein Bild");
    EXPECT_FALSE(temp.exists("fehlt.jpg"));
}

// The replacement is written beside the file; where that folder cannot be
// written to, the file is left byte for byte as it was and no temporary file
// remains. Tests may run as root, who may write anywhere, so the command then
// runs in a child that has given up its privileges.
TEST(RotateCommand, AWriteFailureLeavesTheOriginalByteIdentical)
{
    TempFolder temp;
    const std::string picture = jpegOf(32, 16);
    temp.makeFolder("bilder");
    temp.write("bilder/a.jpg", picture);
    ::chmod(temp.path().c_str(), 0755);
    ::chmod((temp / "bilder").c_str(), 0555);
    ::chmod((temp / "bilder/a.jpg").c_str(), 0644);

    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(100);
        std::ostringstream out, errors;
        const int code = runRotateCommand({"--angle", "90", temp / "bilder/a.jpg"}, out, errors);
        const std::string text = errors.str();
        if (::write(pipeEnds[1], text.data(), text.size()) < 0)
            ::_exit(101);
        ::_exit(code);
    }
    ::close(pipeEnds[1]);
    std::string errors;
    char buffer[512];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        errors.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << errors;

    EXPECT_EQ(temp.read("bilder/a.jpg"), picture);
    EXPECT_NE(errors.find(temp / "bilder/a.jpg"), std::string::npos) << errors;
    EXPECT_NE(errors.find("(the file is unchanged)"), std::string::npos) << errors;
    EXPECT_NE(errors.find("vorläufige Datei"), std::string::npos) << "not the write: " << errors;
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(temp / "bilder"))
        ++entries;
    EXPECT_EQ(entries, 1u) << "a temporary file was left behind";
    ::chmod((temp / "bilder").c_str(), 0755);
}

} // namespace
} // namespace pf::cli
