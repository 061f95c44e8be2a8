// `pictureforge rotate`: files turned in place in their own format, each
// reported; failures leave their file as it was.

#include "cli/RotateCommand.h"

#include "imaging/Decode.h"
#include "imaging/bmp/Bmp.h"
#include "imaging/jpeg/JpegCodec.h"
#include "tests/support/EncodedByTools.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

namespace pf::cli {
namespace {

using files::testing::TempFolder;

// Turns an encoder's bytes into a string for TempFolder::write, or into an empty string when
// encoding failed, so a failure shows up as wrong file contents in a later check.
std::string asText(const Result<std::vector<std::uint8_t>>& bytes)
{
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// Fills the image with a gradient, the first channel rising by four per column, the second by four
// per row and the third fixed at 7, so the picture is not uniform; for the sizes used here, at
// most 48, the values stay below 256.
imaging::Image plain(int width, int height)
{
    imaging::Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           {static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4), 7});
    return image;
}

// A JPEG of the gradient as text, ready to be written as a file's contents.
std::string jpegOf(int width, int height)
{
    return asText(imaging::encodeJpeg(plain(width, height), 9));
}

// Reads only the size from the encoded bytes; a failed probe yields a default ImageSize, which
// fails the comparison instead of throwing.
imaging::ImageSize sizeOf(const std::string& content)
{
    const auto size =
        imaging::probeImageSize(std::vector<std::uint8_t>(content.begin(), content.end()));
    return size ? *size : imaging::ImageSize{};
}

struct Outcome {
    // Starts at -1 so an outcome that was never filled in cannot pass for an exit code the tests
    // expect.
    int code = -1;
    std::string out, errors;
};

// Runs the command in this process, with string streams in place of standard output and standard
// error.
Outcome rotate(const std::vector<std::string>& arguments)
{
    std::ostringstream out, errors;
    Outcome run;
    run.code = runRotateCommand(arguments, out, errors);
    run.out = out.str();
    run.errors = errors.str();
    return run;
}

// Every case is a usage error: exit code 2, nothing on standard output, a message with the
// command's prefix, and the picture unchanged. The cases are no arguments, a file without --angle,
// the angles 45 and -90, --angle=90 without a file, an unknown option and --angle with no value.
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
    // --help is no error: exit code 0 and the usage line at the very start of standard output,
    // which rfind from position 0 checks.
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
    // The command is later given the link, not the picture it points to.
    std::filesystem::create_symlink(temp / "echt.jpg", temp / "verweis.jpg");

    const Outcome run = rotate({"--angle", "90", temp / "ganz.jpg", temp / "rand.jpg",
                                temp / "bild.bmp", temp / "verweis.jpg"});
    EXPECT_EQ(run.code, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    // One line per file, in the order the files were named, saying how each was stored.
    EXPECT_EQ(run.out,
              temp / "ganz.jpg" + ": turned 90 degrees clockwise (JPEG, without loss)\n" +
                  temp / "rand.jpg" +
                  ": turned 90 degrees clockwise (JPEG, encoded again at top quality)\n" +
                  temp / "bild.bmp" + ": turned 90 degrees clockwise (BMP, without loss)\n" +
                  temp / "verweis.jpg" + ": turned 90 degrees clockwise (JPEG, without loss)\n");
    // Width and height swap: 32 x 16 becomes 16 x 32, and the partial-block 30 x 18 becomes 18 x
    // 30.
    EXPECT_EQ(sizeOf(temp.read("ganz.jpg")), (imaging::ImageSize{16, 32}));
    EXPECT_EQ(sizeOf(temp.read("rand.jpg")), (imaging::ImageSize{18, 30}));
    // The BMP stays a BMP, starting with its "BM" signature.
    EXPECT_EQ(temp.read("bild.bmp").substr(0, 2), "BM");
    EXPECT_EQ(sizeOf(temp.read("bild.bmp")), (imaging::ImageSize{3, 5}));
    // The link still points at the picture, which is turned.
    EXPECT_TRUE(std::filesystem::is_symlink(temp / "verweis.jpg"));
    // The picture behind the link is the one turned, from 48 x 16 to 16 x 48.
    EXPECT_EQ(sizeOf(temp.read("echt.jpg")), (imaging::ImageSize{16, 48}));
}

// A missing file and a file that is no picture come before a good one, to show that the failures
// do not stop the run.
TEST(RotateCommand, AFileThatCannotBeReadOrTurnedStaysAndTheOthersAreStillTurned)
{
    TempFolder temp;
    temp.write("gut.jpg", jpegOf(32, 32));
    temp.write("notiz.jpg", "kein Bild");
    const Outcome run =
        rotate({"--angle", "180", temp / "fehlt.jpg", temp / "notiz.jpg", temp / "gut.jpg"});
    // Exit code 1 when any file failed, even though the last one was turned.
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, temp / "gut.jpg" + ": turned 180 degrees clockwise (JPEG, without loss)\n");
    std::istringstream lines(run.errors);
    std::string line;
    // Error lines come in the order the files were named, each with the prefix, the path and a
    // reason, and each says the file is unchanged.
    for (const char* name : {"fehlt.jpg", "notiz.jpg"}) {
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_EQ(line.rfind("pictureforge rotate: " + temp / name + ": ", 0), 0u) << line;
        EXPECT_NE(line.find("(the file is unchanged)"), std::string::npos) << line;
    }
    EXPECT_EQ(temp.read("notiz.jpg"), "kein Bild");
    // A missing file is reported, not created.
    EXPECT_FALSE(temp.exists("fehlt.jpg"));
}

// WebP and HEIC cannot be written yet: turning one is refused with that
// reason, and the file keeps every byte.
TEST(RotateCommand, WebpAndHeicAreRefusedAndStayAsTheyAre)
{
    TempFolder temp;
    const std::string jpeg = jpegOf(32, 16);
    const std::vector<std::uint8_t> source(jpeg.begin(), jpeg.end());
    const auto webp = testing::webpFrom(source);
    const auto heic = testing::heicFrom(source, "-q 90", "in.jpg");
    // Without these bytes there is nothing to refuse, so the test stops rather than passes.
    ASSERT_FALSE(webp.empty());
    ASSERT_FALSE(heic.empty());
    temp.write("a.webp", std::string(webp.begin(), webp.end()));
    temp.write("b.heic", std::string(heic.begin(), heic.end()));

    const Outcome run = rotate({"--angle", "90", temp / "a.webp", temp / "b.heic"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.errors.find(temp / "a.webp" +
                              ": WebP-Bilder können noch nicht gedreht gespeichert werden"),
              std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find(temp / "b.heic" +
                              ": HEIF-Bilder können noch nicht gedreht gespeichert werden"),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(temp.read("a.webp"), std::string(webp.begin(), webp.end()));
    EXPECT_EQ(temp.read("b.heic"), std::string(heic.begin(), heic.end()));
}

constexpr uid_t kNobody = 65534;  // Debian's "nobody"
constexpr gid_t kNoGroup = 65534; // and its group "nogroup"

// Runs the command in a child process, as nobody when asked (the tests may
// run as root, who may write anywhere), and collects its exit code and
// standard error.
Outcome rotateInChild(const std::vector<std::string>& arguments, bool asNobody)
{
    // The pipe carries the child's standard error text back to the parent; on a failed pipe or
    // fork the outcome stays empty with code -1, which fails the caller's checks.
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child < 0)
        return {};
    if (child == 0) {
        ::close(pipeEnds[0]);
        // Supplementary groups are dropped first and the group is set before the user, since once
        // the user is nobody the process may no longer change its groups. Exit 100 marks a failed
        // switch, a code the command returns in none of these tests.
        if (asNobody && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0))
            ::_exit(100);
        // Standard output is collected and dropped; only standard error goes back to the parent.
        std::ostringstream out, errors;
        const int code = runRotateCommand(arguments, out, errors);
        const std::string text = errors.str();
        // _exit leaves at once, without running the exit handlers of the copied test program; 101
        // marks a failed write to the pipe.
        if (::write(pipeEnds[1], text.data(), text.size()) < 0)
            ::_exit(101);
        ::_exit(code);
    }
    ::close(pipeEnds[1]);
    Outcome run;
    char buffer[512];
    // Reads until end of file or a read error, whichever comes first.
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        run.errors.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    // A child that did not exit normally, for example one killed by a signal, leaves code at -1.
    if (::waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.code = WEXITSTATUS(status);
    return run;
}

// Counts every entry, hidden names included, so a leftover temporary file beside the picture
// raises the count.
std::size_t entriesIn(const std::string& folder)
{
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++entries;
    return entries;
}

// The replacement is written beside the file; where that folder cannot be
// written to, the file is left byte for byte as it was and no temporary file
// remains.
TEST(RotateCommand, AWriteFailureLeavesTheOriginalByteIdentical)
{
    TempFolder temp;
    const std::string picture = jpegOf(32, 16);
    temp.makeFolder("bilder");
    // The folder without write permission cannot take the temporary file, while the file itself
    // stays writable for its owner.
    temp.write("bilder/a.jpg", picture);
    ::chmod(temp.path().c_str(), 0755);
    ::chmod((temp / "bilder").c_str(), 0555);
    ::chmod((temp / "bilder/a.jpg").c_str(), 0644);
    if (::geteuid() == 0) { // the file is the user's own; only its folder says no
        ASSERT_EQ(::chown((temp / "bilder/a.jpg").c_str(), kNobody, kNoGroup), 0);
    }

    // As root the child switches to nobody; otherwise it keeps the current user, and the folder
    // without write permission refuses the temporary file just the same.
    const Outcome run = rotateInChild({"--angle", "90", temp / "bilder/a.jpg"}, true);
    EXPECT_EQ(run.code, 1) << run.errors;
    EXPECT_EQ(temp.read("bilder/a.jpg"), picture);
    EXPECT_NE(run.errors.find(temp / "bilder/a.jpg"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("(the file is unchanged)"), std::string::npos) << run.errors;
    // The reason must name the temporary file, showing that the refusal came from creating it
    // beside the picture and not from writing the picture itself.
    EXPECT_NE(run.errors.find("vorläufige Datei"), std::string::npos)
        << "not the write: " << run.errors;
    // Only a.jpg is in the folder; the chmod after it gives the folder its write bit back so its
    // contents can be removed afterwards.
    EXPECT_EQ(entriesIn(temp / "bilder"), 1u) << "a temporary file was left behind";
    ::chmod((temp / "bilder").c_str(), 0755);
}

// Turning a file is writing it: only who may write the file itself turns it,
// whatever its folder allows, and the turned file keeps its owner, group and
// permission bits. Each case's folder is nobody's, so the folder would allow
// the replacement and only the file's own rights decide.
TEST(RotateCommand, OnlyWhoMayWriteTheFileTurnsItAndItKeepsOwnerGroupAndMode)
{
    // Giving files to another owner and switching to nobody both need root, so without it the test
    // is skipped rather than failed.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to another user and to act as nobody";
    struct Case {
        const char* why;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool asNobody;
        int code;            // the command's exit code
        const char* message; // part of the reason on standard error; empty when turned
    };
    // The first three cases are refused for nobody and the other four turn the file; in every case
    // owner, group and mode must afterwards be exactly as set.
    const Case cases[] = {
        {"nobody's own file without w: refused, as writing it in place would be", kNobody, kNoGroup,
         0444, true, 1, "Keine Schreibberechtigung für"},
        {"root's file that nobody may only read", 0, 0, 0644, true, 1,
         "Keine Schreibberechtigung für"},
        {"root's file writable by nobody's group: its owner cannot stay root", 0, kNoGroup, 0664,
         true, 1, "Besitzer und Gruppe von"},
        {"nobody's own writable file", kNobody, kNoGroup, 0640, true, 0, ""},
        {"root turns nobody's file: it stays nobody's", kNobody, kNoGroup, 0640, false, 0, ""},
        {"root may write a file without w in place, so turns it too", kNobody, kNoGroup, 0444,
         false, 0, ""},
        {"the set-user-ID bit, which fchown clears, is given back", kNobody, kNoGroup, 04755, false,
         0, ""},
    };
    TempFolder temp;
    ::chmod(temp.path().c_str(), 0755);
    const std::string picture = jpegOf(32, 16);
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh folder per case, fall0, fall1 and so on, so one case's file or leftover cannot
        // affect another.
        const std::string folder = temp / ("fall" + std::to_string(index++));
        std::filesystem::create_directory(folder);
        // Owned by nobody, so a run as nobody may create the temporary file here.
        ASSERT_EQ(::chown(folder.c_str(), kNobody, kNoGroup), 0);
        const std::string file = folder + "/a.jpg";
        // TempFolder::write takes a name inside the temporary folder, so the folder's prefix is
        // cut from the full path.
        temp.write(file.substr(temp.path().size()), picture);
        ASSERT_EQ(::chown(file.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);

        const Outcome run = rotateInChild({"--angle", "90", file}, c.asNobody);
        EXPECT_EQ(run.code, c.code) << run.errors;
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, c.owner);
        EXPECT_EQ(info.st_gid, c.group);
        // 07777 keeps the set-user-ID, set-group-ID and sticky bits along with the permission
        // bits, so the 04755 case checks that the set-user-ID bit survives the turn.
        EXPECT_EQ(info.st_mode & 07777, c.mode);
        EXPECT_EQ(entriesIn(folder), 1u) << "a temporary file was left behind";
        if (c.code == 0) {
            EXPECT_EQ(run.errors, "");
            // A turned 32 x 16 picture reads back as 16 x 32.
            EXPECT_EQ(sizeOf(temp.read(file.substr(temp.path().size()))),
                      (imaging::ImageSize{16, 32}));
        } else {
            EXPECT_EQ(temp.read(file.substr(temp.path().size())), picture);
            // Standard error must start with the prefix, the path and then the case's reason
            // directly.
            EXPECT_EQ(run.errors.rfind("pictureforge rotate: " + file + ": " + c.message, 0), 0u)
                << run.errors;
            EXPECT_NE(run.errors.find("(the file is unchanged)"), std::string::npos);
        }
    }
}

// A run killed while it wrote leaves its temporary file, named after the
// picture; the next turn of that picture removes it. Another picture's, one
// that a running turn still holds, and names merely like them stay.
TEST(RotateCommand, TheNextTurnRemovesTheLeftoverOfAKilledOne)
{
    TempFolder temp;
    temp.write("a.jpg", jpegOf(32, 16));
    // Leftovers are named after the picture: a dot, the picture's name, ".pictureforge-" and six
    // characters; both of these match that pattern.
    const std::vector<std::string> leftovers = {".a.jpg.pictureforge-Xa1b2C",
                                                ".a.jpg.pictureforge-000000"};
    const std::vector<std::string> others = {
        ".b.jpg.pictureforge-Xa1b2C",   // another picture's
        ".a.jpg.pictureforge-held01",   // a turn still writing it holds it
        ".a.jpg.pictureforge-toolong1", // not six characters
        "a.jpg.pictureforge-Xa1b2C",    // no leading dot
        ".a.jpg.pictureforge-fold01",   // a folder
    };
    for (const std::string& name : leftovers)
        temp.write(name, "halb");
    for (const std::string& name : others)
        temp.write(name, "bleibt");
    // The last name is turned from a file into a folder of the same name.
    std::filesystem::remove(temp / others.back());
    temp.makeFolder(others.back());
    // An exclusive flock on this leftover stands for a turn still writing it; the lock is held
    // across the run and released by the close right after it.
    const int held = ::open((temp / others[1]).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    const Outcome run = rotate({"--angle", "90", temp / "a.jpg"});
    ::close(held);
    EXPECT_EQ(run.code, 0) << run.errors;
    EXPECT_EQ(sizeOf(temp.read("a.jpg")), (imaging::ImageSize{16, 32}));
    for (const std::string& name : leftovers)
        EXPECT_FALSE(temp.exists(name)) << name;
    for (const std::string& name : others)
        EXPECT_TRUE(temp.exists(name)) << name;
    // What remains is a.jpg plus every name in others: both leftovers are gone and the turn left
    // no temporary file of its own.
    EXPECT_EQ(entriesIn(temp.path()), 1 + others.size()) << "the turn left its own behind";
}

} // namespace
} // namespace pf::cli
