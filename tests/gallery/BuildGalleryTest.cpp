/*
 * Tests buildGallery through a fixture that writes source pictures into a temporary folder, builds
 * into another one with a RecordingHost that logs each question, message and progress call, and
 * then checks the output files and the BuildReport. The cases cover picture sizes, the question
 * before replacing an earlier gallery, cancelling, the order of work, the build record of written
 * files and what a later build removes. Further cases check refusals for symbolic links, for
 * source files that are output files and for a second build on the same folder, along with special
 * and unreadable sources, write failures, parallel against sequential output and colour profiles.
 */
#include "gallery/BuildGallery.h"

#include "BuildWithCopies.h"
#include "RecordBytes.h"
#include "RecordingHost.h"
#include "SourcePictures.h"
#include "common/Reasons.h"
#include "files/DirectoryListing.h"
#include "gallery/BuildRecord.h"
#include "gallery/OutputTree.h"
#include "gallery/OverviewPage.h"
#include "gallery/PictureSizes.h"
#include "gallery/TurnPictureFile.h"
#include "imaging/Decode.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TaggedPictures.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProfiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <set>

namespace pf::gallery {
namespace {

using files::testing::TempFolder;
using testing::RecordingHost;
namespace fs = std::filesystem;

class BuildGalleryTest : public ::testing::Test {
protected:
    // Both folders end in '/', since output paths and source paths are made by appending names to
    // them.
    BuildGalleryTest()
    {
        temp.makeFolder("quelle");
        list.sourceFolder = temp / "quelle/";
        settings.outputFolder = temp / "galerie/";
        // These tests hold the classic gallery, whose pages are known to
        // the byte; the modern one has its own tests (ModernGalleryTest).
        settings.pageDesign = PageDesign::Classic;
    }

    void addPicture(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        testing::writeFile(list.sourceFolder + name, bytes);
        // Each picture becomes one list row, so its index in list.rows is the number in its output
        // names, such as img1 and imgklein1 for the second row.
        list.rows.push_back({name, "1", "", ""});
    }
    void addJpeg(const std::string& name, int width, int height)
    {
        // seed++ gives every picture different pixels.
        addPicture(name, testing::jpegFile(testing::samplePicture(width, height, seed++)));
    }

    // The report stays in `report`.
    BuildOutcome build(int jobs = 2, bool full = false)
    {
        BuildOptions options;
        options.jobs = jobs;
        options.fullBuild = full;
        // The whole report is kept for the checks that follow; only the outcome is returned.
        report = testing::buildWithCopies(settings, list, host, options);
        return report.outcome;
    }
    // No source went unread and no output file went unwritten.
    bool clean() const { return report.unreadable.empty() && report.unwritten.empty(); }

    // Plain concatenation, which relies on the trailing '/' set in the constructor.
    std::string output(const std::string& path) const { return settings.outputFolder + path; }
    bool exists(const std::string& path) const { return fs::exists(output(path)); }

    // Every file below the output folder, by relative path, with its bytes.
    std::map<std::string, std::vector<std::uint8_t>> outputFiles() const
    {
        std::map<std::string, std::vector<std::uint8_t>> found;
        for (const auto& entry : fs::recursive_directory_iterator(settings.outputFolder)) {
            if (entry.is_regular_file()) {
                const std::string path = fs::relative(entry.path(), settings.outputFolder).string();
                std::vector<std::uint8_t> bytes = testing::readFile(entry.path().string());
                // The build record is compared without its stamps, so two builds of the same
                // pictures compare equal file for file.
                found[path] = path == kBuildRecordName ? testing::withoutStamps(bytes) : bytes;
            }
        }
        return found;
    }

    TempFolder temp;
    PictureList list;
    GallerySettings settings;
    RecordingHost host;
    BuildReport report;
    int seed = 0;
};

imaging::ImageSize sizeOf(const std::string& path)
{
    const Result<imaging::ImageSize> size = imaging::probeImageSize(path);
    // A failed probe gives a default size, which a comparison then reports instead of the test
    // stopping here.
    return size ? *size : imaging::ImageSize{};
}

TEST_F(BuildGalleryTest, BuildsEveryFileAtItsSizeFromJpegPngAndBmp)
{
    struct Source {
        std::string name;
        imaging::Image picture;
        std::vector<std::uint8_t> (*encode)(const imaging::Image&);
    };
    const auto jpeg = [](const imaging::Image& picture) { return testing::jpegFile(picture); };
    std::vector<Source> sources;
    // The unary + turns the captureless lambda into a function pointer, the type of encode.
    sources.push_back(
        {"gross.jpg", testing::samplePicture(1700, 1100, 1), +jpeg});            // shrinks on load
    sources.push_back({"hoch.jpg", testing::samplePicture(600, 800, 2), +jpeg}); // portrait
    sources.push_back({"klein.png", testing::samplePicture(300, 200, 3),
                       testing::pngFile}); // keeps its view size
    sources.push_back(
        {"winzig.bmp", testing::samplePicture(150, 100, 4), testing::bmpFile}); // keeps both sizes
    for (const Source& source : sources)
        addPicture(source.name, source.encode(source.picture));
    settings.columns = 3;
    settings.rows = 1;
    settings.includeRawData = true;

    EXPECT_EQ(build(), BuildOutcome::Built);
    EXPECT_TRUE(clean());
    EXPECT_EQ(report.picturesMade, 4);

    for (std::size_t i = 0; i < sources.size(); ++i) {
        SCOPED_TRACE(sources[i].name);
        const int picture = static_cast<int>(i);
        // The expected sizes come from computePictureSizes with the same settings, so each picture
        // is checked against the sizing rules rather than fixed numbers.
        const PictureSizes expected =
            computePictureSizes({sources[i].picture.width(), sources[i].picture.height()},
                                settings.viewSize, settings.thumbSize, settings.keepSmallPictures);
        const imaging::ImageSize view = sizeOf(output("bilder/" + viewPictureName(picture)));
        const imaging::ImageSize thumbnail = sizeOf(output("bilder/" + thumbnailName(picture)));
        EXPECT_EQ(PixelSize(view.width, view.height), expected.view);
        EXPECT_EQ(PixelSize(thumbnail.width, thumbnail.height), expected.thumbnail);
        EXPECT_TRUE(exists("bilder/" + viewPageName(picture)));
        EXPECT_TRUE(exists("roh/" + sources[i].name));
    }
    // 1100 × 160 / 1700 is 103.53, so the thumbnail height is rounded to 104, not cut to 103.
    EXPECT_EQ(sizeOf(output("bilder/imgklein0.jpg")).height, 104); // 1700 x 1100 -> 160 x 104

    // Two overview pages, each with its page-number picture on the carried background.
    for (int page = 0; page < 2; ++page) {
        // Four pictures at three columns and one row make two overview pages; each must equal
        // overviewPage's text for that page byte for byte.
        const std::vector<std::uint8_t> bytes =
            testing::readFile(output("html/" + overviewPageName(page)));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), overviewPage(settings, 4, page));
        EXPECT_EQ(sizeOf(output("bilder/" + pageNumberPictureName(page))),
                  (imaging::ImageSize{60, 20}));
    }
    // No third overview page is written.
    EXPECT_FALSE(exists("html/vorsch2.html"));
    for (const char* carried : {"vor.gif", "zurueck.gif", "vorsch.gif", "hr.jpg"})
        EXPECT_TRUE(exists(std::string("bilder/") + carried)) << carried;

    // Progress reports come in list order even with two jobs, and every host call came on the
    // thread the host expects.
    EXPECT_EQ(host.donePictures, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(host.wrongThread);
    // The output folder is new, so there is no question: only the lock, the start with four
    // pictures and the restore.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"lock", "begin 4", "restore"}));
}

TEST_F(BuildGalleryTest, AVeryTallPictureIsMadeAsHighAsAPictureMayBeNotDropped)
{
    // 1024 wide, this strip would be 409600 high.
    addPicture("streifen.png", testing::pngFile(testing::samplePicture(40, 16000)));
    settings.viewSize = ViewSize::W1024;

    EXPECT_EQ(build(), BuildOutcome::Built);
    // The height is held to 32767 and the width follows the ratio: 40 × 32767 / 16000 is 81.9, so
    // 82; the thumbnail comes out the same size.
    EXPECT_EQ(sizeOf(output("bilder/img0.jpg")), (imaging::ImageSize{82, 32767}));
    EXPECT_EQ(sizeOf(output("bilder/imgklein0.jpg")), (imaging::ImageSize{82, 32767}));
}

TEST_F(BuildGalleryTest, AsksBeforeReplacingOnlyForExactlyNamedEarlierOutput)
{
    struct Case {
        std::vector<std::string> entries;
        bool asks;
    };
    // Only folders named exactly bilder, html or roh lead to the question; the same names in other
    // case, or a folder named bilder.txt, do not.
    const Case cases[] = {
        {{"bilder"}, true},
        {{"html"}, true},
        {{"roh"}, true},
        {{"Bilder", "HTML", "Roh", "bilder.txt"}, false},
    };
    addJpeg("a.jpg", 40, 30);
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.entries.front());
        fs::remove_all(settings.outputFolder);
        for (const std::string& entry : testCase.entries) {
            fs::create_directories(output(entry));
            temp.write("galerie/" + entry + "/alt.txt", "alt");
        }
        // A fresh host for each case, so its calls hold one build only.
        host = RecordingHost();
        host.replaceAnswer = Answer::No;

        const BuildOutcome outcome = build();

        if (testCase.asks) {
            EXPECT_EQ(outcome, BuildOutcome::Declined);
            // The question is the only call: after No there is no lock and no restore.
            ASSERT_EQ(host.calls.size(), 1u);
            EXPECT_EQ(host.calls[0],
                      "ask ReplaceOutput Überschreiben?: Hier liegt schon eine Galerie. Ihre "
                      "Dateien in „bilder“ und „html“ werden ersetzt;\randere Dateien in diesen "
                      "Ordnern bleiben erhalten.\r\rFortfahren?");
            for (const std::string& entry : testCase.entries)
                EXPECT_TRUE(exists(entry + "/alt.txt")) << "nothing may change after No";
        } else {
            EXPECT_EQ(outcome, BuildOutcome::Built);
            EXPECT_TRUE(host.callsStartingWith("ask ReplaceOutput").empty());
            EXPECT_TRUE(exists("bilder/img0.jpg"));
        }
    }
}

TEST_F(BuildGalleryTest, CancelStopsBeforeTheNextPictureAndWritesNoPages)
{
    for (int i = 0; i < 5; ++i)
        addJpeg("p" + std::to_string(i) + ".jpg", 64, 48);
    settings.includeRawData = true;
    for (const int cancelAt : {0, 2}) {
        SCOPED_TRACE(cancelAt);
        // An earlier gallery with source copies: the copies go, and none come back.
        fs::create_directories(output("roh"));
        temp.write("galerie/roh/p0.jpg", "alt");
        // The record names the earlier copy as a file of the build's own.
        BuildRecord earlier;
        earlier.addFile("roh/p0.jpg");
        ASSERT_TRUE(writeBuildRecord(settings.outputFolder, earlier).ok());
        host = RecordingHost();
        host.cancelBeforePicture = cancelAt;

        // Four jobs: even so, no picture past the cancel point is made.
        EXPECT_EQ(build(4), BuildOutcome::Cancelled);

        EXPECT_FALSE(exists("roh"));
        EXPECT_TRUE(fs::is_empty(output("html")));
        std::size_t made = 0;
        for (const auto& entry : fs::directory_iterator(output("bilder"))) {
            (void)entry;
            ++made;
        }
        // For cancelAt 2 that is four files, the two pictures of each of the first two rows.
        EXPECT_EQ(made, 2u * static_cast<std::size_t>(cancelAt)); // img<i> and imgklein<i>
        EXPECT_EQ(host.donePictures.size(), static_cast<std::size_t>(cancelAt));
        // The existing roh folder makes the build ask first; the build goes on after the host's
        // answer.
        EXPECT_EQ(host.calls, (std::vector<std::string>{
                                  "ask ReplaceOutput " + std::string(texts::kReplaceOutputTitle) +
                                      ": " + std::string(texts::kReplaceOutputText),
                                  "lock", "begin 5", "restore"}));
    }
}

// The largest source files are made first (they take longest and hold the
// most memory); a build cancelled after two pictures has made those two.
TEST_F(BuildGalleryTest, TheLargestFilesAreMadeFirst)
{
    addJpeg("a.jpg", 64, 48);
    addJpeg("b.jpg", 640, 480);
    addJpeg("c.jpg", 32, 24);
    addJpeg("d.jpg", 320, 240);
    host.cancelBeforePicture = 2;

    // With one job the order is strict: b (640 × 480) and then d (320 × 240) come before the
    // smaller a and c, so rows 1 and 3 are the ones made.
    EXPECT_EQ(build(1), BuildOutcome::Cancelled);

    std::set<std::string> made;
    for (const auto& entry : fs::directory_iterator(output("bilder")))
        made.insert(entry.path().filename().string());
    EXPECT_EQ(made,
              (std::set<std::string>{"img1.jpg", "imgklein1.jpg", "img3.jpg", "imgklein3.jpg"}));
}

TEST_F(BuildGalleryTest, TheRecordNamesExactlyTheFilesTheBuildWrote)
{
    for (int i = 0; i < 3; ++i)
        addJpeg("p" + std::to_string(i) + ".jpg", 64, 48);
    temp.write("quelle/nicht-gelistet.png", "x"); // copied too in folder mode
    temp.write("eigen.css", "body {}");
    settings.useStyleSheet = true;
    settings.styleSheetPath = temp / "eigen.css";
    settings.includeRawData = true;
    settings.rows = 1;
    settings.columns = 2;

    ASSERT_EQ(build(), BuildOutcome::Built);

    const std::optional<BuildRecord> record = readBuildRecord(settings.outputFolder);
    ASSERT_TRUE(record);
    std::set<std::string> written;
    for (const auto& [path, bytes] : outputFiles())
        written.insert(path);
    // The record does not list itself; every other file written appears in it exactly once.
    EXPECT_EQ(written.erase(std::string(kBuildRecordName)), 1u);
    EXPECT_EQ(std::set<std::string>(record->files().begin(), record->files().end()), written);
    // report.galleryFiles holds the same files in the record's order; in the count below, three
    // pictures at two per page make two overview pages, and the copies are four because the
    // unlisted PNG is copied too.
    EXPECT_EQ(report.galleryFiles, record->files().strings());
    // pictures and view pages, page-number pictures and overview pages, the
    // style sheet, the carried pictures, the copies, the root page
    EXPECT_EQ(record->files().size(), 3u * 3 + 2 * 2 + 1 + 4 + 4 + 1);
}

TEST_F(BuildGalleryTest, ALaterBuildRemovesOnlyItsOwnFilesAndNamesWhatItKept)
{
    for (int i = 0; i < 3; ++i)
        addJpeg("p" + std::to_string(i) + ".jpg", 64, 48);
    settings.includeRawData = true;
    ASSERT_EQ(build(), BuildOutcome::Built);
    // The user's own files in the gallery's folders, one of them read-only
    // and named like a page of the gallery.
    temp.write("galerie/bilder/notiz.txt", "eigen");
    temp.write("galerie/html/index.html", "eigen");
    temp.write("galerie/html/vorsch9.html", "eigen");
    // Read-only and named like an overview page, yet not in the record, so the build is expected
    // to leave it.
    fs::permissions(output("html/vorsch9.html"), fs::perms::owner_read);
    temp.write("galerie/roh/IMG_0001.CR2", "eigen");

    struct Step {
        const char* what;
        int pictures;
        bool rawData;
        std::vector<std::string> present, absent;
    };
    const Step steps[] = {
        {"fewer pictures, no copies: roh is left as it is",
         1,
         false,
         {"bilder/img0.jpg", "roh/p1.jpg", "roh/p2.jpg", "roh/IMG_0001.CR2"},
         {"bilder/img1.jpg", "bilder/view2.html"}},
        {"copies again: the earlier copies are still known as the build's own",
         1,
         true,
         {"roh/p0.jpg", "roh/IMG_0001.CR2"},
         {"roh/p1.jpg", "roh/p2.jpg"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The list is cut to its first row.
        list.rows.resize(static_cast<std::size_t>(step.pictures));
        // The dropped pictures' sources go too, so a copying build has nothing to copy for them,
        // and any p1 or p2 found in roh can only be the earlier build's.
        fs::remove(list.sourceFolder + "p1.jpg");
        fs::remove(list.sourceFolder + "p2.jpg");
        settings.includeRawData = step.rawData;
        host = RecordingHost();

        EXPECT_EQ(build(), BuildOutcome::Built);

        for (const std::string& path : step.present)
            EXPECT_TRUE(exists(path)) << path;
        for (const std::string& path : step.absent)
            EXPECT_FALSE(exists(path)) << path;
        for (const char* path : {"bilder/notiz.txt", "html/index.html", "html/vorsch9.html"})
            EXPECT_EQ(temp.read("galerie/" + std::string(path)), "eigen") << path;
        // keptFiles names the user's own files in the folders the build worked in; roh counts only
        // when copies are made, since without them roh is left as it is.
        std::vector<std::string> kept = {output("bilder/notiz.txt"), output("html/index.html"),
                                         output("html/vorsch9.html")};
        if (step.rawData)
            kept.push_back(output("roh/IMG_0001.CR2"));
        EXPECT_EQ(report.keptFiles, kept);
    }
}

TEST_F(BuildGalleryTest, NeverRemovesOrWritesThroughASymbolicLink)
{
    addJpeg("a.jpg", 64, 48);
    struct Case {
        const char* what;
        const char* link;   // below the output folder, to the folder "draussen" or into it
        const char* target; // below temp
        bool rawData;
        BuildOutcome outcome;
        bool unwritten; // the report names a file that could not be written
    };
    // A linked bilder or html folder is always refused; a linked roh only when copies are asked
    // for; a link where a page goes is not written through, and the build ends with that page
    // reported unwritten.
    const Case cases[] = {
        {"bilder is a link", "bilder", "draussen", false, BuildOutcome::Refused, false},
        {"html is a link", "html", "draussen", false, BuildOutcome::Refused, false},
        {"roh is a link and copies are asked for", "roh", "draussen", true, BuildOutcome::Refused,
         false},
        {"roh is a link but left alone", "roh", "draussen", false, BuildOutcome::Built, false},
        {"a link where a page goes", "html/vorsch0.html", "draussen/ziel.txt", false,
         BuildOutcome::Built, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(settings.outputFolder);
        fs::remove_all(temp / "draussen");
        temp.makeFolder("draussen");
        for (const char* name : {"img0.jpg", "vorsch0.html", "a.jpg", "ziel.txt"})
            temp.write("draussen/" + std::string(name), "fremd");
        // The link may lie below html, which must exist first.
        fs::create_directories(fs::path(output(c.link)).parent_path());
        fs::create_symlink(temp / c.target, output(c.link));
        // A record that names none of the links: they are not the build's.
        ASSERT_TRUE(writeBuildRecord(settings.outputFolder, BuildRecord()).ok());
        settings.includeRawData = c.rawData;
        host = RecordingHost();

        EXPECT_EQ(build(), c.outcome);
        EXPECT_EQ(!report.unwritten.empty(), c.unwritten);

        for (const char* name : {"img0.jpg", "vorsch0.html", "a.jpg", "ziel.txt"})
            EXPECT_EQ(temp.read("draussen/" + std::string(name)), "fremd") << name;
        // The folder the links reach still has its files: nothing there was removed.
        EXPECT_EQ(fs::directory_iterator(temp / "draussen") == fs::directory_iterator(), false);
        if (c.outcome == BuildOutcome::Refused) {
            // A refusal is the only call: one message naming the link.
            EXPECT_EQ(host.calls,
                      (std::vector<std::string>{
                          "message Refused Fehler: " + std::string(texts::kLinkedFolderText) +
                          "\r" + output(c.link) + "\r" + std::string(texts::kLinkedFolderAdvice)}));
        }
    }
}

TEST_F(BuildGalleryTest, RefusesWhenASourcePictureIsAFileItWouldRemoveOrOverwrite)
{
    addJpeg("a.jpg", 64, 48);
    settings.includeRawData = true;
    ASSERT_EQ(build(), BuildOutcome::Built);
    // A file of the user's own in bilder, not named in the record.
    fs::copy_file(list.sourceFolder + "a.jpg", output("bilder/Urlaub.jpg"));
    const std::string ownPicture = temp.read("galerie/bilder/Urlaub.jpg");
    fs::create_symlink(output("bilder/img0.jpg"), temp / "link-auf-bild.jpg");
    // A hard link shares the thumbnail's file under another name, so it counts as the output file
    // even though its path lies outside the output folder.
    fs::create_hard_link(output("bilder/imgklein0.jpg"), temp / "harter-link.jpg");
    fs::create_symlink(output("bilder/Urlaub.jpg"), temp / "link-auf-eigenes.jpg");
    temp.makeFolder("ordner");
    fs::copy_file(list.sourceFolder + "a.jpg", temp / "ordner/a.jpg");
    // In folder mode every file of the folder is copied to roh, so this link, which points at
    // roh/a.jpg, would be a source whose copy overwrites what it points to.
    fs::create_symlink(output("roh/a.jpg"), temp / "ordner/roh-a.jpg");

    struct Case {
        const char* what;
        PictureList pictures;
        std::string source; // the source picture named in the refusal
        std::string sameAs; // the output file named there; empty: built
    };
    const Case cases[] = {
        {"a link to a view picture",
         {SourceMode::SingleFiles, "", {{temp / "link-auf-bild.jpg", "1", "", ""}}},
         temp / "link-auf-bild.jpg",
         output("bilder/img0.jpg")},
        {"a hard link to a thumbnail",
         {SourceMode::SingleFiles, "", {{temp / "harter-link.jpg", "1", "", ""}}},
         temp / "harter-link.jpg",
         output("bilder/imgklein0.jpg")},
        {"a file of the folder, copied into roh, is a link to a copy there",
         {SourceMode::Folder, temp / "ordner/", {{"a.jpg", "1", "", ""}}},
         temp / "ordner/roh-a.jpg",
         output("roh/a.jpg")},
        {"a link to the user's own file, which stays",
         {SourceMode::SingleFiles, "", {{temp / "link-auf-eigenes.jpg", "1", "", ""}}},
         "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host = RecordingHost();
        list = c.pictures;
        // Taken before the build so a refusal can be shown to leave every output file as it was.
        const auto before = outputFiles();

        const BuildOutcome outcome = build();

        if (c.sameAs.empty()) {
            EXPECT_EQ(outcome, BuildOutcome::Built) << ::testing::PrintToString(host.calls);
            EXPECT_EQ(temp.read("galerie/bilder/Urlaub.jpg"), ownPicture);
            continue;
        }
        EXPECT_EQ(outcome, BuildOutcome::Refused);
        EXPECT_EQ(host.calls,
                  (std::vector<std::string>{
                      "message Refused Fehler: " + std::string(texts::kSourceIsOutputText) + "\r" +
                      c.source + "\r" + c.sameAs + "\r" +
                      std::string(texts::kSourceInsideOutputAdvice)}));
        EXPECT_TRUE(outputFiles() == before) << "nothing may change";
    }
}

TEST_F(BuildGalleryTest, OneBuildPerSaveFolderAtATime)
{
    addJpeg("a.jpg", 64, 48);
    struct Case {
        const char* what;
        std::string folder;
        BuildOutcome outcome;
    };
    // The second case names the same folder through "..", and is still refused.
    const Case cases[] = {
        {"the same folder", settings.outputFolder, BuildOutcome::Refused},
        {"the same folder written differently", temp / "quelle/../galerie/", BuildOutcome::Refused},
        {"another folder", temp / "andere/", BuildOutcome::Built},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingHost second;
        // Starts as Failed, so a callback that never ran shows up as a wrong outcome.
        BuildOutcome secondOutcome = BuildOutcome::Failed;
        host = RecordingHost();
        // The second build starts while the first one makes its pictures.
        host.onBeginPictures = [&] {
            GallerySettings other = settings;
            other.outputFolder = c.folder;
            // Runs inside the first build's callback, while that build holds its lock on its
            // output folder.
            secondOutcome = buildGallery(other, list, second, {1}).outcome;
        };
        EXPECT_EQ(build(), BuildOutcome::Built);
        EXPECT_EQ(secondOutcome, c.outcome);
        if (c.outcome == BuildOutcome::Refused) {
            EXPECT_EQ(second.calls,
                      (std::vector<std::string>{"message Refused Fehler: In „" + c.folder +
                                                "“ wird gerade eine andere Galerie erstellt"}));
        }
    }
    // The lock ends with the build.
    host = RecordingHost();
    EXPECT_EQ(build(), BuildOutcome::Built);
}

TEST_F(BuildGalleryTest, SpecialFilesNamedLikePicturesAreRefusedNotWaitedOn)
{
    addJpeg("gut.jpg", 64, 48);
    for (const auto& kind : pf::testing::kSpecialFileKinds) {
        SCOPED_TRACE(kind.name);
        const std::string name = std::string(kind.name) + ".jpg";
        ASSERT_TRUE(kind.make(list.sourceFolder + name));
        list.rows.push_back({name, "1", "", ""});
        // Turned in place: refused with the reason, the special file untouched.
        const Result<TurnedFile> turned = turnPictureFile(list.sourceFolder + name, 90);
        ASSERT_FALSE(turned.ok());
        EXPECT_NE(turned.error().find("keine gewöhnliche Datei"), std::string::npos)
            << turned.error();
        // The special file is still there and still not a regular file.
        EXPECT_FALSE(fs::is_regular_file(list.sourceFolder + name));
        // Its size is asked for by the picture list.
        EXPECT_FALSE(imaging::probeImageSize(list.sourceFolder + name).ok());
    }

    EXPECT_EQ(build(), BuildOutcome::Built);

    // Each special file is named in the report as not a regular file; the build still completes,
    // shows no message and makes the good picture.
    EXPECT_EQ(
        report.unreadable,
        (std::vector<std::string>{list.sourceFolder + "FIFO.jpg: Ist keine gewöhnliche Datei",
                                  list.sourceFolder + "device.jpg: Ist keine gewöhnliche Datei",
                                  list.sourceFolder + "socket.jpg: Ist keine gewöhnliche Datei"}));
    EXPECT_TRUE(host.callsStartingWith("message").empty());
    EXPECT_TRUE(exists("bilder/img0.jpg"));
}

TEST_F(BuildGalleryTest, NamesUnreadablePicturesInOneMessageAndFinishesTheRest)
{
    addJpeg("gut.jpg", 80, 60);
    // The bytes end after the start-of-image and APP0 markers, inside the segment's two-byte
    // length.
    addPicture("kaputt.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0x00});
    addPicture("text.png", {'k', 'e', 'i', 'n', ' ', 'B', 'i', 'l', 'd'});
    // A row whose file does not exist, reported with the text for ENOENT.
    list.rows.push_back({"fehlt.bmp", "1", "", ""});

    EXPECT_EQ(build(), BuildOutcome::Built);

    // Each name with its reason, in the window's language, in list order.
    EXPECT_EQ(report.unreadable,
              (std::vector<std::string>{
                  list.sourceFolder + "kaputt.jpg: " + reasonText(Reason::JpegHeaderTruncated),
                  list.sourceFolder + "text.png: " + reasonText(Reason::UnknownPictureFormat),
                  list.sourceFolder + "fehlt.bmp: " +
                      reasonText(Reason::SourceUnreadable, {systemErrorText(ENOENT)})}));
    EXPECT_TRUE(report.unwritten.empty());

    // The pages show the one picture that could be read.
    EXPECT_TRUE(exists("bilder/img0.jpg"));
    EXPECT_TRUE(exists("bilder/view0.html"));
    // Only one picture was readable, so it is number 0 and no img1, imgklein2 or view1 appears.
    for (const char* file : {"bilder/img1.jpg", "bilder/imgklein2.jpg", "bilder/view1.html"})
        EXPECT_FALSE(exists(file)) << file;
    // Progress reaches every row, unreadable ones included.
    EXPECT_EQ(host.donePictures, (std::vector<int>{0, 1, 2, 3}));
}

// A picture that cannot be read is left out of the pages: the gallery is
// byte for byte the one of the readable pictures alone, its record
// included, and a rebuild after the picture was mended takes it in and keeps
// the others.
TEST_F(BuildGalleryTest, UnreadablePicturesAreLeftOutAsIfNeverListed)
{
    addJpeg("a.jpg", 80, 60);
    addPicture("kaputt.jpg", {'k', 'e', 'i', 'n'});
    addJpeg("b.jpg", 60, 80);
    addJpeg("c.jpg", 64, 48);
    const PictureList withBroken = list;
    const std::string gallery = settings.outputFolder;

    ASSERT_EQ(build(), BuildOutcome::Built);
    EXPECT_EQ(report.leftOut, std::vector<std::string>{list.sourceFolder + "kaputt.jpg"});
    const auto leftOut = outputFiles();

    // Without the broken row and built into another folder, the output is identical file for file:
    // the broken picture left no trace.
    list.rows.erase(list.rows.begin() + 1);
    settings.outputFolder = temp / "ohne/";
    ASSERT_EQ(build(), BuildOutcome::Built);
    EXPECT_EQ(leftOut, outputFiles());

    list = withBroken;
    settings.outputFolder = gallery;
    testing::writeFile(list.sourceFolder + "kaputt.jpg",
                       testing::jpegFile(testing::samplePicture(50, 50, seed++)));
    // With the picture mended, one picture is made and the other three are reused, and the fourth
    // view page appears.
    ASSERT_EQ(build(), BuildOutcome::Built);
    EXPECT_TRUE(clean());
    EXPECT_EQ(report.picturesMade, 1);
    EXPECT_EQ(report.picturesReused, 3);
    EXPECT_TRUE(exists("bilder/view3.html"));
}

TEST_F(BuildGalleryTest, ReportsWhatCouldNotBeWrittenInsteadOfTheCompletionQuestion)
{
    addJpeg("a.jpg", 64, 48);
    addJpeg("b.jpg", 64, 48);

    // Files: a folder stands where a picture and a page would go.
    host.onBeginPictures = [&] {
        // The folders appear after the build's checks but before its pictures and pages are
        // written.
        fs::create_directories(output("bilder/imgklein1.jpg"));
        fs::create_directories(output("html/vorsch0.html"));
    };
    // The build still counts as Built; the report names both paths in the order written, and no
    // message replaces the host's closing restore.
    EXPECT_EQ(build(), BuildOutcome::Built);
    EXPECT_EQ(report.unwritten, (std::vector<std::string>{output("bilder/imgklein1.jpg"),
                                                          output("html/vorsch0.html")}));
    EXPECT_TRUE(host.callsStartingWith("message").empty());
    EXPECT_EQ(host.calls.back(), "restore");

    // Folders: the output folder would lie below a file.
    temp.write("datei", "x");
    // The output folder would lie below a regular file, so the build fails with one message,
    // between lock and restore, naming that folder.
    settings.outputFolder = temp / "datei/galerie/";
    host = RecordingHost();
    EXPECT_EQ(build(), BuildOutcome::Failed);
    EXPECT_EQ(host.calls, (std::vector<std::string>{
                              "lock",
                              "message Problems Fehler: Diese Ordner oder Dateien konnten nicht "
                              "geschrieben werden:\r" +
                                  settings.outputFolder,
                              "restore"}));
}

TEST_F(BuildGalleryTest, MakesTheOutputFolderWithItsParents)
{
    addJpeg("a.jpg", 64, 48);
    // Neither the output folder nor its parents exist beforehand.
    settings.outputFolder = temp / "neu/tief/galerie/";
    EXPECT_EQ(build(), BuildOutcome::Built);
    EXPECT_TRUE(exists("html/vorsch0.html"));
}

TEST_F(BuildGalleryTest, ParallelOutputIsIdenticalToSequential)
{
    // Sizes grow with the index, so largest-first work order is the reverse of list order.
    for (int i = 0; i < 7; ++i)
        addJpeg("p" + std::to_string(i) + ".jpg", 300 + 97 * i, 200 + 61 * i);
    addPicture("q.png", testing::pngFile(testing::samplePicture(500, 320, 9)));
    settings.columns = 2;
    settings.rows = 2;

    ASSERT_EQ(build(1), BuildOutcome::Built);
    const auto sequential = outputFiles();
    host = RecordingHost();
    // Four jobs and a full build, so this run does not depend on what the first one left.
    ASSERT_EQ(build(4, true), BuildOutcome::Built);
    const auto parallel = outputFiles();

    // pictures and view pages, pages, carried pictures, the root page, the record
    EXPECT_EQ(sequential.size(), 8u * 3 + 2 * 2 + 4 + 1 + 1);
    EXPECT_TRUE(sequential == parallel);
    EXPECT_EQ(host.donePictures, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_FALSE(host.wrongThread);
}

TEST_F(BuildGalleryTest, KeepsAStyleSheetChosenInsideTheOldTree)
{
    addJpeg("a.jpg", 64, 48);
    fs::create_directories(output("html"));
    temp.write("galerie/html/eigen.css", "body { color: red }");
    settings.useStyleSheet = true;
    // The chosen style sheet lies in the html folder the build writes into, and its content still
    // reaches style.css.
    settings.styleSheetPath = output("html/eigen.css");

    EXPECT_EQ(build(), BuildOutcome::Built);
    EXPECT_EQ(temp.read("galerie/html/style.css"), "body { color: red }");
}

TEST_F(BuildGalleryTest, RefusesBeforeChangingAnything)
{
    // The source pictures lie in the "bilder" folder the build would empty.
    settings.outputFolder = temp.path();
    list.sourceFolder = temp / "bilder/";
    temp.makeFolder("bilder");
    addJpeg("a.jpg", 64, 48);

    EXPECT_EQ(build(), BuildOutcome::Refused);
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_TRUE(host.calls[0].starts_with("message Refused Fehler: Dieser Ordner enthält Bilder"))
        << host.calls[0];
    // The refusal came before any change: the source picture is still there.
    EXPECT_TRUE(temp.exists("bilder/a.jpg"));

    host = RecordingHost();
    list.rows.clear();
    // An empty list is refused with its own message.
    EXPECT_EQ(build(), BuildOutcome::Refused);
    EXPECT_EQ(host.calls, (std::vector<std::string>{
                              "message Refused Fehler: Sie haben keine Bilder geladen!"}));
}

// The view picture and thumbnail show a profile's colours in sRGB; a picture
// whose profile is damaged is still made, from its values as stored, and the
// build names it in one notice after the pictures.
TEST_F(BuildGalleryTest, ProfilesReachTheGalleryAndDamagedOnesAreNamed)
{
    imaging::Image red(300, 200);
    for (int y = 0; y < red.height(); ++y)
        for (int x = 0; x < red.width(); ++x)
            red.setPixel(x, y, {255, 0, 0});
    const std::vector<std::uint8_t> jpeg = testing::jpegFile(red, 10);
    addPicture("vertauscht.jpg",
               pf::testing::withIccProfile(jpeg, pf::testing::swappedRedGreenProfile()));
    // 300 bytes of the value 7 as a profile, which is expected to be unusable.
    addPicture("kaputt.jpg", pf::testing::withIccProfile(jpeg, std::vector<std::uint8_t>(300, 7)));
    addPicture("ohne.jpg", jpeg);
    EXPECT_EQ(build(), BuildOutcome::Built);

    // The swapped profile shows the stored red as green; the damaged profile and the picture
    // without one keep red.
    const imaging::Rgb shown[] = {{0, 255, 0}, {255, 0, 0}, {255, 0, 0}};
    for (int picture = 0; picture < 3; ++picture) {
        SCOPED_TRACE(list.rows[static_cast<std::size_t>(picture)].name);
        for (const std::string& name : {viewPictureName(picture), thumbnailName(picture)}) {
            const imaging::Image made = imaging::readImageFile(output("bilder/" + name)).value();
            const imaging::Rgb centre = made.pixel(made.width() / 2, made.height() / 2);
            const imaging::Rgb expected = shown[picture];
            // Each channel may differ by up to 8 from the expected colour.
            EXPECT_LE(std::max({std::abs(centre.r - expected.r), std::abs(centre.g - expected.g),
                                std::abs(centre.b - expected.b)}),
                      8)
                << name;
        }
    }
    // Only the picture with the damaged profile is named, with its reason.
    EXPECT_EQ(report.unusableProfiles,
              std::vector<std::string>{list.sourceFolder + "kaputt.jpg: " +
                                       reasonText(Reason::ColourProfileUnreadable)});
}

} // namespace
} // namespace pf::gallery
