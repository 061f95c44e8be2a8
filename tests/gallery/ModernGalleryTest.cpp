// Whole builds in the modern design: its 2x twins, the design a rebuild
// keeps, the root page, captions from the pictures' titles, the order by
// the date taken, and copies in "roh" without the position. Fixtures get
// their metadata from ExifTool and are read back with exiv2, the tools
// users and other programs see them with.

#include "gallery/BuildGallery.h"
#include "gallery/BuildRecord.h"
#include "gallery/OutputTree.h"
#include "gallery/PictureSources.h"
#include "gallery/RawCopies.h"
#include "imaging/Decode.h"
#include "imaging/LocationScan.h"
#include "tests/gallery/BuildWithCopies.h"
#include "tests/gallery/RecordingHost.h"
#include "tests/gallery/SourcePictures.h"
#include "tests/support/EncodedByTools.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace pf::gallery {
namespace {

namespace fs = std::filesystem;
using files::testing::TempFolder;
using testing::RecordingHost;

// The JPEG bytes with ExifTool's arguments applied ("-XMP-dc:Title=...").
std::vector<std::uint8_t> tagged(const std::vector<std::uint8_t>& jpeg, const std::string& tags)
{
    return pf::testing::encodeWithTool("exiftool -q -overwrite_original " + tags +
                                           " in.jpg && cp in.jpg out.jpg",
                                       {{"in.jpg", jpeg}}, "out.jpg");
}

// What a command prints on its standard output.
std::string outputOf(const std::string& command)
{
    std::string output;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe)
        return output;
    std::array<char, 4096> buffer{};
    while (const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
        output.append(buffer.data(), read);
    return output;
}

// exiv2's listing of a file's EXIF, IPTC and XMP, one tag a line, without
// the pointers to sub-directories (their offsets move when a directory goes).
std::vector<std::string> tagsOf(const std::string& path)
{
    std::vector<std::string> tags;
    const std::string listing = outputOf("exiv2 -q -pa '" + path + "' 2>/dev/null");
    std::size_t start = 0;
    while (start < listing.size()) {
        const std::size_t end = std::min(listing.find('\n', start), listing.size());
        const std::string line = listing.substr(start, end - start);
        if (!line.starts_with("Exif.Image.ExifTag") && !line.starts_with("Exif.Image.GPSTag"))
            tags.push_back(line);
        start = end + 1;
    }
    return tags;
}

bool mentions(const std::vector<std::string>& tags, const std::string& word)
{
    for (const std::string& tag : tags)
        if (tag.find(word) != std::string::npos)
            return true;
    return false;
}

class ModernGalleryTest : public ::testing::Test {
protected:
    ModernGalleryTest()
    {
        temp.makeFolder("quelle");
        settings.outputFolder = temp / "galerie/";
    }
    std::string source(const std::string& name) const { return temp / ("quelle/" + name); }
    std::string output(const std::string& relative) const
    {
        return settings.outputFolder + relative;
    }
    imaging::ImageSize sizeOf(const std::string& relative) const
    {
        const Result<imaging::ImageSize> size = imaging::probeImageSize(output(relative));
        return size ? *size : imaging::ImageSize{};
    }
    BuildOutcome build(const PictureList& pictures)
    {
        RecordingHost host;
        return testing::buildWithCopies(settings, pictures, host).outcome;
    }
    std::string recordedDesign() const
    {
        const std::optional<BuildRecord> record = readBuildRecord(settings.outputFolder);
        const std::optional<std::string> pages =
            record && record->gallery ? record->gallery->field("pages") : std::nullopt;
        return pages.value_or("");
    }

    TempFolder temp;
    GallerySettings settings;
};

// A large picture's twins are twice as wide; a small one's cannot be, and
// are the 1x pictures again; a JPEG whose decode for the 1x picture is at
// least 1.5 times as wide gives twins as wide as that decode, and so does a
// progressive one whose 1/8 decode (its first scans only) is 1.25 times as
// wide; the pages name the 1x sizes.
TEST_F(ModernGalleryTest, TwinsAreTwiceAsWideWhereTheSourceAllows)
{
    testing::writeFile(source("breit.jpg"), testing::jpegFile(testing::samplePicture(4800, 600)));
    testing::writeFile(source("gross.jpg"), testing::jpegFile(testing::samplePicture(1600, 1200)));
    // 1/8 of 4352 is 544: 1.36 times the view picture's width.
    testing::writeFile(source("lang.jpg"), testing::jpegFile(testing::samplePicture(4352, 800)));
    testing::writeFile(source("lang-progressiv.jpg"),
                       testing::progressiveJpegFile(testing::samplePicture(4352, 800)));
    testing::writeFile(source("mittel.png"), testing::pngFile(testing::samplePicture(600, 450)));
    testing::writeFile(source("klein.jpg"), testing::jpegFile(testing::samplePicture(300, 200)));
    ASSERT_EQ(build(scanFolderPictures(temp / "quelle")), BuildOutcome::Built);

    struct Case {
        const char* name;
        imaging::ImageSize view, thumbnail, sharpView, sharpThumbnail;
    };
    // In list order: *.jpg first, then *.png.
    const Case cases[] = {
        {"breit.jpg", {400, 50}, {160, 20}, {600, 75}, {320, 40}},     // decoded at 1/8: 600 wide
        {"gross.jpg", {400, 300}, {160, 120}, {800, 600}, {320, 240}}, // at 2/8: only 400
        {"klein.jpg", {300, 200}, {160, 107}, {300, 200}, {300, 200}},
        {"lang-progressiv.jpg", {400, 74}, {160, 29}, {544, 100}, {320, 59}}, // its first scans
        {"lang.jpg", {400, 74}, {160, 29}, {800, 147}, {320, 59}}, // a larger decode costs little
        {"mittel.png", {400, 300}, {160, 120}, {600, 450}, {320, 240}},
    };
    for (int picture = 0; picture < 6; ++picture) {
        const Case& c = cases[picture];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sizeOf("bilder/" + viewPictureName(picture)), c.view);
        EXPECT_EQ(sizeOf("bilder/" + thumbnailName(picture)), c.thumbnail);
        EXPECT_EQ(sizeOf("bilder/" + sharpViewPictureName(picture)), c.sharpView);
        EXPECT_EQ(sizeOf("bilder/" + sharpThumbnailName(picture)), c.sharpThumbnail);
    }
    const std::string overview = temp.read("galerie/html/vorsch0.html");
    EXPECT_NE(overview.find("imgklein1-2x.jpg 2x\" width=\"160\" height=\"120\""),
              std::string::npos);
    // Each twin at its true density, so that it shows as large as its 1x
    // picture; a twin no wider is not offered.
    EXPECT_NE(temp.read("galerie/bilder/view0.html").find("img0-2x.jpg 1.5x\""), std::string::npos);
    EXPECT_NE(temp.read("galerie/bilder/view3.html").find("img3-2x.jpg 1.36x\""),
              std::string::npos);
    EXPECT_EQ(temp.read("galerie/bilder/view2.html").find("srcset"), std::string::npos);
    EXPECT_TRUE(temp.exists("galerie/index.html"));
    EXPECT_TRUE(temp.exists("galerie/html/galerie.css"));
    EXPECT_FALSE(temp.exists("galerie/bilder/vor.gif")); // the classic design's arrows
    EXPECT_FALSE(temp.exists("galerie/bilder/seite0.jpg"));
}

// A record whose twins' sizes are missing (an earlier program wrote it) has
// its pictures made again: the pages could not name the twins' density.
TEST_F(ModernGalleryTest, TwinsWithoutRecordedSizesAreMadeAgain)
{
    testing::writeFile(source("a.jpg"), testing::jpegFile(testing::samplePicture(600, 450, 1)));
    testing::writeFile(source("b.jpg"), testing::jpegFile(testing::samplePicture(800, 600, 2)));
    const PictureList pictures = scanFolderPictures(temp / "quelle");
    ASSERT_EQ(build(pictures), BuildOutcome::Built);
    const std::string recordPath = buildRecordPath(settings.outputFolder);
    std::string record = temp.read("galerie/" + std::string(kBuildRecordName));
    for (std::size_t at; (at = record.find(" sizes-2x=")) != std::string::npos;)
        record.erase(at, record.find_first_of(" \n", at + 1) - at);
    testing::writeFile(recordPath, {record.begin(), record.end()});

    RecordingHost host;
    const BuildReport report = testing::buildWithCopies(settings, pictures, host);
    ASSERT_EQ(report.outcome, BuildOutcome::Built);
    EXPECT_EQ(report.picturesMade, 2);
    EXPECT_NE(temp.read("galerie/bilder/view0.html").find("img0-2x.jpg 1.5x\""), std::string::npos);
    EXPECT_NE(temp.read("galerie/" + std::string(kBuildRecordName)).find(" sizes-2x=600x450,"),
              std::string::npos);
}

// A new gallery is modern; a rebuild keeps what its record names unless
// the user chooses; a gallery of an older program (no design in its record)
// was classic and stays so.
TEST_F(ModernGalleryTest, ARebuildKeepsTheDesignItsRecordNames)
{
    testing::writeFile(source("a.jpg"), testing::jpegFile(testing::samplePicture(800, 600, 1)));
    testing::writeFile(source("b.jpg"), testing::jpegFile(testing::samplePicture(800, 600, 2)));
    const PictureList pictures = scanFolderPictures(temp / "quelle");
    struct Step {
        std::optional<PageDesign> chosen;
        const char* design;
        bool twins;
        const char* why;
    };
    const Step steps[] = {
        {std::nullopt, "modern", true, "a new gallery"},
        {std::nullopt, "modern", true, "a rebuild, nothing chosen"},
        {PageDesign::Classic, "classic", false, "classic chosen: the twins go"},
        {std::nullopt, "classic", false, "a rebuild, nothing chosen"},
        {PageDesign::Modern, "modern", true, "modern chosen again"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.why);
        settings.pageDesign = step.chosen;
        ASSERT_EQ(build(pictures), BuildOutcome::Built);
        EXPECT_EQ(recordedDesign(), step.design);
        EXPECT_EQ(temp.exists("galerie/bilder/img1-2x.jpg"), step.twins);
        EXPECT_EQ(temp.read("galerie/html/vorsch0.html").starts_with("<!DOCTYPE html>"),
                  step.twins);
    }

    // The record of an older program: no gallery line.
    std::string record = temp.read("galerie/.pictureforge-record");
    record.erase(record.find("gallery "),
                 record.find('\n', record.find("gallery ")) - record.find("gallery ") + 1);
    temp.write("galerie/.pictureforge-record", record);
    settings.pageDesign.reset();
    ASSERT_EQ(build(pictures), BuildOutcome::Built);
    EXPECT_EQ(recordedDesign(), "classic");
}

// The root page is the build's own and named in its record; a user's own
// index.html in the save folder stays and is named as kept.
TEST_F(ModernGalleryTest, TheRootPageNeverReplacesTheUsersOwn)
{
    testing::writeFile(source("a.jpg"), testing::jpegFile(testing::samplePicture(64, 48)));
    const PictureList pictures = scanFolderPictures(temp / "quelle");
    ASSERT_EQ(build(pictures), BuildOutcome::Built);
    EXPECT_NE(temp.read("galerie/index.html").find("href=\"html/vorsch0.html\""),
              std::string::npos);
    EXPECT_TRUE(readBuildRecord(settings.outputFolder)->hasFile("index.html"));

    TempFolder other;
    other.write("index.html", "<p>Meine Startseite</p>");
    settings.outputFolder = other.path();
    RecordingHost host;
    const BuildReport report = testing::buildWithCopies(settings, pictures, host);
    ASSERT_EQ(report.outcome, BuildOutcome::Built);
    EXPECT_EQ(other.read("index.html"), "<p>Meine Startseite</p>");
    EXPECT_EQ(report.keptFiles, std::vector<std::string>{other / "index.html"});
    EXPECT_FALSE(readBuildRecord(settings.outputFolder)->hasFile("index.html"));
}

// Captions and alt texts come from the picture's own title, else its name;
// the order by date follows EXIF DateTimeOriginal with its offset, the
// file's time without one, the same way for a folder and for single files.
TEST_F(ModernGalleryTest, CaptionsFromTitlesAndTheOrderByDate)
{
    const auto picture = [](int seed) {
        return testing::jpegFile(testing::samplePicture(80, 60, seed));
    };
    // 10:00 UTC
    testing::writeFile(source("z-titel.jpg"),
                       tagged(picture(1), "-XMP-dc:Title='Sonnenuntergang am Strand' "
                                          "-DateTimeOriginal='2026:07:01 12:00:00' "
                                          "-OffsetTimeOriginal='+02:00'"));
    // 11:30 UTC, a camera's stock description, which is no title
    testing::writeFile(source("a-kamera.jpg"),
                       tagged(picture(2), "-DateTimeOriginal='2026:07:01 11:30:00' "
                                          "-OffsetTimeOriginal='+00:00' "
                                          "-ImageDescription='OLYMPUS DIGITAL CAMERA'"));
    // 11:00 UTC, a phone's HEIF (exiv2 reads its EXIF as libheif hands it out)
    testing::writeFile(source("i-telefon.heic"),
                       pf::testing::heicFrom(tagged(picture(4), "-DateTimeOriginal='2026:07:01 "
                                                                "11:00:00' "
                                                                "-OffsetTimeOriginal='+00:00'"),
                                             "-q 50", "in.jpg"));
    // no date: the file's time, long before
    testing::writeFile(source("m-alt.jpg"),
                       tagged(picture(3), "-IPTC:Caption-Abstract='Berg & Tal'"));
    fs::last_write_time(source("m-alt.jpg"),
                        fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 20));
    settings.order = PictureOrder::Date;

    const std::vector<std::string> expected = {"Berg &amp; Tal", "Sonnenuntergang am Strand",
                                               "i-telefon", "a-kamera"};
    const PictureList folder = scanFolderPictures(temp / "quelle");
    const PictureList single =
        pictureListFromFiles({source("a-kamera.jpg"), source("i-telefon.heic"), source("m-alt.jpg"),
                              source("z-titel.jpg")});
    for (const PictureList* pictures : {&folder, &single}) {
        SCOPED_TRACE(pictures == &folder ? "folder" : "single files");
        ASSERT_EQ(build(*pictures), BuildOutcome::Built);
        const std::string overview = temp.read("galerie/html/vorsch0.html");
        std::size_t previous = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const std::size_t at = overview.find("alt=\"" + expected[i] + "\"");
            ASSERT_NE(at, std::string::npos) << expected[i];
            EXPECT_GT(at, previous) << expected[i] << " out of order";
            previous = at;
            EXPECT_NE(temp.read("galerie/bilder/view" + std::to_string(i) + ".html")
                          .find("<figcaption><bdi>" + expected[i] + "</bdi>"),
                      std::string::npos);
        }
    }
}

// A copy loses the position and nothing else: every other tag and the
// pixels stay; with keepLocation it is the source byte for byte.
TEST_F(ModernGalleryTest, CopiesLoseThePositionAndNothingElse)
{
    const std::vector<std::uint8_t> jpeg =
        tagged(testing::jpegFile(testing::samplePicture(120, 90, 7)),
               "-GPSLatitude=46.4 -GPSLatitudeRef=N -GPSLongitude=7.1 -GPSLongitudeRef=E "
               "-XMP-exif:GPSLatitude=46.4N -Make=Pictureforge -Artist='Anna Muster' "
               "-DateTimeOriginal='2026:07:01 12:00:00' -XMP-dc:Title='Am See' "
               "-IPTC:City=Spiez");
    testing::writeFile(source("ort.jpg"), jpeg);
    testing::writeFile(source("ohne.jpg"), testing::jpegFile(testing::samplePicture(120, 90, 8)));
    const std::vector<std::string> before = tagsOf(source("ort.jpg"));
    ASSERT_TRUE(mentions(before, "Exif.GPSInfo.GPSLatitude"));
    ASSERT_TRUE(mentions(before, "Xmp.exif.GPSLatitude"));

    settings.includeRawData = true;
    temp.makeFolder("galerie");
    const PictureList pictures = scanFolderPictures(temp / "quelle");
    int removed = 0;
    ASSERT_TRUE(copyRawData(settings, pictures, rawCopyNames(pictures), &removed).empty());
    EXPECT_EQ(removed, 1);

    const std::vector<std::string> after = tagsOf(output("roh/ort.jpg"));
    EXPECT_FALSE(mentions(after, "GPS"));
    std::vector<std::string> kept;
    for (const std::string& tag : before)
        if (tag.find("GPS") == std::string::npos)
            kept.push_back(tag);
    EXPECT_EQ(after, kept);
    const Result<imaging::Image> original = imaging::decodeImage(jpeg, {});
    const Result<imaging::Image> copy =
        imaging::decodeImage(testing::readFile(output("roh/ort.jpg")), {});
    ASSERT_TRUE(original && copy);
    ASSERT_EQ(original->byteSize(), copy->byteSize());
    EXPECT_TRUE(
        std::equal(original->data(), original->data() + original->byteSize(), copy->data()));
    // A copy without a position is the source as it is.
    EXPECT_EQ(testing::readFile(output("roh/ohne.jpg")), testing::readFile(source("ohne.jpg")));

    settings.keepLocation = true;
    removed = 0;
    ASSERT_TRUE(copyRawData(settings, pictures, rawCopyNames(pictures), &removed).empty());
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(testing::readFile(output("roh/ort.jpg")), jpeg);
}

// A GPS directory that points into the TIFF header (found by the fuzzer):
// wiping it would wipe the header, so the copy is not made, is named with
// its reason, and is not counted among those that lost their position.
TEST_F(ModernGalleryTest, ACopyWhosePositionCannotGoIsNotMade)
{
    const std::vector<std::uint8_t> damaged = testing::readFile(
        std::string(PF_GALLERY_TEST_DATA) + "/location/damaged-gps-directory.jpg");
    ASSERT_FALSE(damaged.empty());
    testing::writeFile(source("kaputt.jpg"), damaged);
    testing::writeFile(source("ort.jpg"),
                       tagged(testing::jpegFile(testing::samplePicture(64, 48, 3)),
                              "-GPSLatitude=46.4 -GPSLatitudeRef=N"));
    const PictureList pictures = scanFolderPictures(temp / "quelle");
    temp.makeFolder("galerie");
    settings.includeRawData = true;
    int removed = 0;
    EXPECT_EQ(copyRawData(settings, pictures, rawCopyNames(pictures), &removed),
              std::vector<std::string>{output("roh/kaputt.jpg") +
                                       " (Die Ortsangaben konnten nicht entfernt werden: EXIF "
                                       "(APP1): der EXIF-Block ist beschädigt)"});
    EXPECT_FALSE(temp.exists("galerie/roh/kaputt.jpg"));
    EXPECT_EQ(removed, 1);
}

// A phone's HEIF photo with a position is copied without it, in place: the
// copy keeps the source's size, and every reader finds no position in it.
TEST_F(ModernGalleryTest, AHeifWithAPositionIsCopiedWithoutIt)
{
    const std::vector<std::uint8_t> plain = testing::jpegFile(testing::samplePicture(64, 48, 3));
    const std::vector<std::uint8_t> located =
        tagged(plain, "-GPSLatitude=46.4 -GPSLatitudeRef=N -GPSLongitude=7.1 -GPSLongitudeRef=E");
    const std::vector<std::uint8_t> withoutPosition =
        pf::testing::heicFrom(plain, "-q 50", "in.jpg");
    const std::vector<std::uint8_t> withPosition =
        pf::testing::heicFrom(located, "-q 50", "in.jpg");
    ASSERT_FALSE(withoutPosition.empty());
    ASSERT_FALSE(withPosition.empty());
    testing::writeFile(source("ohne.heic"), withoutPosition);
    testing::writeFile(source("ort.heic"), withPosition);
    temp.makeFolder("galerie");
    settings.includeRawData = true;
    const PictureList pictures = scanFolderPictures(temp / "quelle");

    int removed = 0;
    EXPECT_TRUE(copyRawData(settings, pictures, rawCopyNames(pictures), &removed).empty());
    EXPECT_EQ(removed, 1);
    const std::vector<std::uint8_t> copy = testing::readFile(output("roh/ort.heic"));
    EXPECT_EQ(copy.size(), withPosition.size());
    const Result<std::optional<std::string>> left = imaging::findLocation(copy);
    EXPECT_TRUE(left && !*left);
    EXPECT_EQ(testing::readFile(output("roh/ohne.heic")), withoutPosition);

    settings.keepLocation = true;
    EXPECT_TRUE(copyRawData(settings, pictures, rawCopyNames(pictures)).empty());
    EXPECT_EQ(testing::readFile(output("roh/ort.heic")), withPosition);
}

} // namespace
} // namespace pf::gallery
