// The preview of step 1: a click on a row shows its picture, "Drehen" turns
// it, "Speichern" writes the turned picture over its file.

#include "AppFixture.h"
#include "tests/app/RampPicture.h"
#include "tests/support/TaggedPictures.h"
#include "tests/support/TestProfiles.h"

#include "app/PreviewCache.h"
#include "app/PreviewHandlers.h"
#include "imaging/Decode.h"
#include "imaging/Orientation.h"
#include "imaging/TurnedPicture.h"
#include "imaging/bmp/Bmp.h"
#include "imaging/jpeg/JpegCodec.h"
#include "imaging/png/PngCodec.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>

namespace pf::app::testing {
namespace {

std::string asText(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

std::string jpegOf(int width, int height)
{
    return asText(*imaging::encodeJpeg(ramp(width, height), 9));
}

// A 150 x 300 ramp stored a quarter turn back, as a phone held upright
// stores it, with EXIF orientation 6.
std::string portraitOnItsSide()
{
    const auto stored =
        *imaging::encodeJpeg(imaging::transformImage(ramp(150, 300), imaging::turnBy(270)), 9);
    return asText(pf::testing::withExif(stored, pf::testing::exifBlock(6)));
}

class PreviewTest : public AppTest {
protected:
    // A folder opened with the image button, holding the given files.
    void openFolder(const std::vector<std::pair<std::string, std::string>>& files)
    {
        temp.makeFolder("bilder");
        for (const auto& [name, content] : files)
            temp.write("bilder/" + name, content);
        start();
        window.answerFolder(temp / "bilder");
        window.click(6);
    }

    std::string row(int index) const
    {
        return window.cell(4, index, 0) + " " + window.cell(4, index, 2) + " x " +
               window.cell(4, index, 3);
    }
};

// The arrow keys move the selection and the preview goes with it, so
// "Drehen" turns the picture the user sees.
TEST_F(PreviewTest, ThePreviewFollowsTheArrowKeysAndDrehenTurnsWhatItShows)
{
    openFolder({{"a.jpg", jpegOf(400, 300)}, {"b.jpg", jpegOf(300, 400)}});
    window.clickRow(4, 0);
    window.selectRowByKey(4, 1);
    window.run([this](ui::ScriptedWindow& w) {
        EXPECT_EQ(row(1), "b.jpg 300 x 400");
        ASSERT_NE(w.picture(17), nullptr);
        EXPECT_EQ(w.picture(17)->width(), 112) << "b.jpg at height 150";
    });
    window.click(98); // "Drehen" by 90°
    runScript();
    ASSERT_NE(window.picture(17), nullptr);
    EXPECT_EQ(window.picture(17)->width(), 173) << "b.jpg at width 130, turned";
    EXPECT_EQ(window.picture(17)->height(), 130);
}

TEST_F(PreviewTest, ClickShowsThePictureAtHeight150CentredOrSaysItCannot)
{
    struct Case {
        std::string name;
        std::string content;
        bool shown;
        ui::Rect place; // of control 17 when shown
        std::string size;
        bool redAndGreenSwapped = false; // by the file's colour profile
    };
    const Case cases[] = {
        {"a.jpg", jpegOf(1600, 1200), true, {437, 102, 200, 150}, "1600 x 1200"},
        // 150 * 300 / 400 = 112.5 goes to the even 112.
        {"b.jpg", jpegOf(300, 400), true, {481, 102, 112, 150}, "300 x 400"},
        {"c.jpg", jpegOf(1920, 1080), false, {}, "1920 x 1080"},
        {"d.jpg", "kein Bild", false, {}, " x "},
        // Stored 300 x 150 (too wide as it lies) with EXIF orientation 6: a
        // portrait photo, listed, checked and previewed as shown.
        {"e.jpg", portraitOnItsSide(), true, {500, 102, 75, 150}, "150 x 300"},
        // Its profile swaps red and green: the preview shows the colours
        // converted, green growing to the right.
        {"f.jpg",
         asText(pf::testing::withIccProfile(*imaging::encodeJpeg(ramp(400, 300), 9),
                                            pf::testing::swappedRedGreenProfile())),
         true,
         {437, 102, 200, 150},
         "400 x 300",
         true},
        {"e.png", jpegOf(3, 2), true, {425, 102, 225, 150}, "3 x 2"},
    };
    std::vector<std::pair<std::string, std::string>> files;
    for (const Case& c : cases)
        files.emplace_back(c.name, c.content);
    openFolder(files);
    for (int index = 0; index < static_cast<int>(std::size(cases)); ++index) {
        window.clickRow(4, index);
        window.run([&, index](ui::ScriptedWindow& w) {
            const Case& c = cases[index];
            SCOPED_TRACE(c.name);
            EXPECT_EQ(row(index), c.name + " " + c.size);
            EXPECT_TRUE(w.isEnabled(98));
            EXPECT_TRUE(w.isEnabled(101));
            EXPECT_FALSE(w.isEnabled(99));
            EXPECT_EQ(program.state.previewIndex, index);
            EXPECT_EQ(program.state.previewVisible, c.shown);
            EXPECT_EQ(w.isVisible(19), !c.shown);
            EXPECT_EQ(w.hasControl(17), c.shown);
            if (c.shown) {
                EXPECT_EQ(w.bounds(17), c.place);
                EXPECT_TRUE(w.isVisible(17));
                // Upright: red grows to the right, green downwards.
                const imaging::Image* shown = w.picture(17);
                ASSERT_NE(shown, nullptr);
                const int right = shown->width() - 1, bottom = shown->height() - 1;
                const auto red = [&](int x, int y) {
                    const imaging::Rgb p = shown->pixel(x, y);
                    return c.redAndGreenSwapped ? p.g : p.r;
                };
                const auto green = [&](int x, int y) {
                    const imaging::Rgb p = shown->pixel(x, y);
                    return c.redAndGreenSwapped ? p.r : p.g;
                };
                EXPECT_LT(red(0, 0) + 40, red(right, 0));
                EXPECT_LT(green(0, 0) + 40, green(0, bottom));
            }
        });
    }
    runScript();
}

// Pictures are prepared ahead of the clicks (the rows next to the one shown);
// a file that changed since is read again, not shown as it was.
TEST_F(PreviewTest, AFileThatChangedIsPreviewedAnew)
{
    openFolder({{"a.jpg", jpegOf(400, 300)}, {"b.jpg", jpegOf(1600, 1200)}});
    window.clickRow(4, 0);
    window.run([&](ui::ScriptedWindow&) { temp.write("bilder/b.jpg", jpegOf(300, 400)); });
    window.clickRow(4, 1);
    window.run([&](ui::ScriptedWindow& w) {
        EXPECT_EQ(row(1), "b.jpg 300 x 400");
        EXPECT_EQ(w.bounds(17), (ui::Rect{481, 102, 112, 150}));
        temp.write("bilder/a.jpg", "kein Bild mehr");
    });
    window.clickRow(4, 0);
    runScript();
    EXPECT_EQ(row(0), "a.jpg  x ");
    EXPECT_TRUE(window.isVisible(19));
    EXPECT_FALSE(window.hasControl(17));
}

TEST_F(PreviewTest, AClickOnTheEmptyPartEnablesDrehenWhichThenOnlyClearsThePreview)
{
    openFolder({{"a.jpg", jpegOf(400, 300)}});
    window.clickRow(4, 0);
    window.clickRow(4, -1);
    window.click(98);
    runScript();
    EXPECT_TRUE(window.isEnabled(98));
    EXPECT_TRUE(window.isEnabled(101));
    EXPECT_FALSE(window.hasControl(17));
    EXPECT_FALSE(window.isEnabled(99));
    EXPECT_TRUE(program.state.previewVisible) << "turning leaves the flag alone";
}

TEST_F(PreviewTest, DrehenShowsTheTurnedPictureAt130AndEnablesSpeichern)
{
    openFolder({{"a.jpg", jpegOf(400, 300)}});
    window.clickRow(4, 0);
    window.click(98);
    runScript();
    // The 130 x 98 copy turned a quarter clockwise.
    EXPECT_EQ(window.bounds(17), (ui::Rect{488, 112, 98, 130}));
    EXPECT_TRUE(window.isEnabled(99));
    // The source's left edge (no red) is now the top, its top edge (no
    // green) the right.
    const imaging::Image* shown = window.picture(17);
    ASSERT_NE(shown, nullptr);
    EXPECT_LT(shown->pixel(40, 2).r, shown->pixel(40, 127).r);
    EXPECT_LT(shown->pixel(95, 60).g, shown->pixel(2, 60).g);
}

TEST_F(PreviewTest, SpeichernAnsweredNoChangesNothingAndYesTurnsTheFileInItsFormat)
{
    const std::string jpeg = jpegOf(400, 300);
    struct Case {
        std::string name;
        int angleItem;
        int width, height;
        imaging::ImageFormat format;
    };
    const Case cases[] = {{"a.jpg", 0, 300, 400, imaging::ImageFormat::Jpeg},
                          {"b.jpg", 1, 400, 300, imaging::ImageFormat::Jpeg},
                          {"c.bmp", 2, 300, 400, imaging::ImageFormat::Bmp}};
    openFolder(
        {{"a.jpg", jpeg}, {"b.jpg", jpeg}, {"c.bmp", asText(*imaging::encodeBmp(ramp(400, 300)))}});
    ::chmod((temp / "bilder/a.jpg").c_str(), 0640);

    // "Nein" first: nothing changes and "Speichern" stays enabled.
    window.clickRow(4, 0);
    window.click(98);
    window.answerMessage(ui::MessageAnswer::No);
    window.click(99);
    window.run([&](ui::ScriptedWindow& w) {
        EXPECT_EQ(temp.read("bilder/a.jpg"), jpeg);
        EXPECT_TRUE(w.isEnabled(99));
    });
    for (int index = 0; index < 3; ++index) {
        window.clickRow(4, index);
        window.choose(101, cases[index].angleItem);
        window.click(98);
        window.answerMessage(ui::MessageAnswer::Yes);
        window.click(99);
        window.run([&, index](ui::ScriptedWindow& w) { EXPECT_FALSE(w.isEnabled(99)) << index; });
    }
    runScript();

    ASSERT_EQ(window.messages().size(), 4u);
    for (const auto& message : window.messages()) {
        EXPECT_EQ(message.title, "Warnung:");
        EXPECT_EQ(message.text, "Das Orginalbild wird überschrieben!\rFortfahren?");
        EXPECT_EQ(message.buttons, ui::MessageButtons::YesNo);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string saved = temp.read("bilder/" + c.name);
        const std::vector<std::uint8_t> bytes(saved.begin(), saved.end());
        const auto format = imaging::sniffImageFormat(bytes);
        ASSERT_TRUE(format) << format.error();
        EXPECT_EQ(*format, c.format);
        const auto size = imaging::probeImageSize(bytes);
        ASSERT_TRUE(size);
        EXPECT_EQ(*size, (imaging::ImageSize{c.width, c.height}));
    }
    // The turned BMP holds every pixel of the source at its turned place,
    // and the file keeps its permissions.
    const std::string bmp = temp.read("bilder/c.bmp");
    const auto turnedBmp = imaging::decodeBmp(std::vector<std::uint8_t>(bmp.begin(), bmp.end()));
    ASSERT_TRUE(turnedBmp);
    EXPECT_TRUE(
        turnedBmp->samePixels(imaging::transformImage(ramp(400, 300), imaging::turnBy(270))));
    struct stat info {};
    ASSERT_EQ(::stat((temp / "bilder/a.jpg").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // The list keeps what it showed.
    EXPECT_EQ(row(0), "a.jpg 400 x 300");
}

TEST_F(PreviewTest, SpeichernWritesOnlyTheTurnThePreviewShows)
{
    const std::string jpeg = jpegOf(400, 300);
    openFolder({{"a.jpg", jpeg}, {"b.jpg", jpeg}});
    struct Case {
        const char* why;
        std::function<void()> afterDrehen;
        bool saveEnabled;
    };
    const Case cases[] = {
        {"the arrow keys move the selection to the next row", [&] { window.selectRowByKey(4, 1); },
         false},
        {"another angle is chosen", [&] { window.choose(101, 1); }, false},
        {"another angle, then the turned one again",
         [&] {
             window.choose(101, 2);
             window.choose(101, 0);
         },
         false},
        {"a click on the same row shows it untouched", [&] { window.clickRow(4, 0); }, false},
        {"nothing changed", [] {}, true},
    };
    for (const Case& c : cases) {
        window.clickRow(4, 0);
        window.choose(101, 0);
        window.click(98);
        c.afterDrehen();
        window.run([&](ui::ScriptedWindow& w) {
            SCOPED_TRACE(c.why);
            EXPECT_EQ(w.isEnabled(99), c.saveEnabled);
        });
        if (!c.saveEnabled)
            window.click(99); // dropped: the button is disabled
    }
    // The row and angle of the last "Drehen": a.jpg a quarter turn.
    window.answerMessage(ui::MessageAnswer::Yes);
    window.click(99);
    runScript();

    EXPECT_EQ(window.messages().size(), 1u);
    const std::string turned = temp.read("bilder/a.jpg");
    EXPECT_EQ(
        imaging::probeImageSize(std::vector<std::uint8_t>(turned.begin(), turned.end())).value(),
        (imaging::ImageSize{300, 400}));
    EXPECT_EQ(temp.read("bilder/b.jpg"), jpeg);
    EXPECT_FALSE(window.isEnabled(99));
}

TEST_F(PreviewTest, AFailedSaveLeavesTheFileAsItWasAndSaysSo)
{
    // A picture its user may not write: read-only, and the save runs as
    // nobody where the tests run as root (who may write any file).
    const bool root = ::geteuid() == 0;
    const std::string jpeg = jpegOf(400, 300);
    openFolder({{"fest.jpg", jpeg}, {"kaputt.jpg", "kein Bild"}});
    ::chmod(temp.path().c_str(), 0755);
    ::chmod((temp / "bilder").c_str(), 0777); // the folder would allow it
    ::chmod((temp / "bilder/fest.jpg").c_str(), 0444);
    // The list shows "fest.jpg" first.
    window.clickRow(4, 0);
    window.click(98);
    window.answerMessage(ui::MessageAnswer::Yes);
    window.run([root](ui::ScriptedWindow&) { ASSERT_TRUE(!root || ::seteuid(65534) == 0); });
    window.click(99);
    window.run([root](ui::ScriptedWindow&) { ASSERT_TRUE(!root || ::seteuid(0) == 0); });
    // "Speichern" stays enabled after a failure, so the user may try again.
    window.run([](ui::ScriptedWindow& w) { EXPECT_TRUE(w.isEnabled(99)); });
    // A picture that cannot be read has no turn to save.
    window.clickRow(4, 1);
    window.click(98);
    runScript();

    EXPECT_EQ(temp.read("bilder/fest.jpg"), jpeg);
    EXPECT_EQ(temp.read("bilder/kaputt.jpg"), "kein Bild");
    EXPECT_FALSE(window.isEnabled(99));
    ASSERT_EQ(window.messages().size(), 2u);
    EXPECT_EQ(window.messages()[0].title, "Warnung:");
    const auto& failure = window.messages()[1];
    EXPECT_EQ(failure.title, "Fehler");
    EXPECT_EQ(failure.buttons, ui::MessageButtons::Ok);
    const std::string start = std::string(kSaveFailedText) + "\r" + temp / "bilder/fest.jpg" + "\r";
    EXPECT_EQ(failure.text.rfind(start, 0), 0u) << failure.text;
    // The reason follows, in German.
    EXPECT_NE(failure.text.find("Keine Schreibberechtigung"), std::string::npos) << failure.text;
}

} // namespace
} // namespace pf::app::testing

namespace pf::app::testing {
namespace {

// A bitmap of the largest size in about a kilobyte: RLE8 whose stream ends
// at once, so every pixel is black.
std::vector<std::uint8_t> largestBlackBitmap()
{
    std::vector<std::uint8_t> file(54 + 256 * 4, 0);
    const auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(10, static_cast<std::uint32_t>(file.size()));
    put32(14, 40);
    put32(18, 32767);
    put32(22, 32767);
    file[26] = 1;
    file[28] = 8;
    put32(30, 1);                    // RLE8
    file.insert(file.end(), {0, 1}); // end of bitmap
    return file;
}

// The preview decodes straight to its two small pictures, so even this
// picture, 3.2 GB as a whole, is prepared in a child limited to 512 MB of
// address space (left unlimited under the sanitizers, which reserve
// terabytes of it).
TEST(PreviewMemory, APictureOfTheLargestSizeIsPreparedWithinAFewHundredMegabytes)
{
#if defined(__SANITIZE_THREAD__)
    // A billion pixels take minutes under ThreadSanitizer, and it lifts the
    // memory bound this test is about; the other builds hold it.
    GTEST_SKIP() << "too slow under ThreadSanitizer";
#endif
    const std::string path =
        ::testing::TempDir() + "pf-largest-" + std::to_string(getpid()) + ".bmp";
    {
        const std::vector<std::uint8_t> bytes = largestBlackBitmap();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    const pid_t child = fork();
    if (child == 0) {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        const std::size_t limit = std::size_t{512} << 20;
        const rlimit addressSpace{limit, limit};
        if (setrlimit(RLIMIT_AS, &addressSpace) != 0)
            _exit(2);
#endif
        const PreparedPicture prepared = preparePicture(path, PreviewParts::Both);
        const bool made = prepared.decoded && prepared.preview.width() == 150 &&
                          prepared.turnSource.width() == kTurnedPreviewWidth &&
                          prepared.turnSource.pixel(64, 64) == imaging::Rgb{0, 0, 0};
        _exit(made ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    std::remove(path.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
} // namespace pf::app::testing
