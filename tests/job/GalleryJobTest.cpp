#include "job/GalleryJob.h"

#include "common/Reasons.h"

#include "RecordingJobHost.h"
#include "files/DiskSteps.h"
#include "gallery/OutputTree.h"
#include "imaging/Image.h"
#include "imaging/jpeg/JpegCodec.h"
#include "publish/ServerMark.h"
#include "tests/support/EncodedByTools.h"
#include "tests/support/FtpTestServer.h"
#include "tests/support/TaggedPictures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace pf::job {
namespace {

using files::testing::TempFolder;
using testing::RecordingJobHost;
namespace fs = std::filesystem;

class GalleryJobTest : public ::testing::Test {
protected:
    GalleryJobTest()
    {
        temp.makeFolder("quelle");
        pictures.sourceFolder = temp / "quelle/";
        settings.outputFolder = temp / "galerie/";
    }

    void addPicture(const std::string& name, std::uint8_t green = 90)
    {
        imaging::Image picture(48, 32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, {static_cast<std::uint8_t>(x * 5), green, 200});
        const std::vector<std::uint8_t> bytes = imaging::encodeJpeg(picture, 80).value();
        std::ofstream(pictures.sourceFolder + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        pictures.rows.push_back({name, "1", "", ""});
    }

    JobOutcome run(RecordingJobHost& host)
    {
        JobOptions options;
        options.build.jobs = 2;
        return runGalleryJob(settings, pictures, host, options);
    }

    std::string output(const std::string& path) const { return settings.outputFolder + path; }

    // Rewrites a source picture with the bytes change makes of it.
    void rewrite(
        const std::string& name,
        const std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>&)>& change)
    {
        const std::string path = pictures.sourceFolder + name;
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> changed =
            change({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
        ASSERT_FALSE(changed.empty());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(changed.data()),
                   static_cast<std::streamsize>(changed.size()));
    }

    // Gives a source picture a position in its EXIF block, as a camera does.
    void givePosition(const std::string& name)
    {
        rewrite(name, [](const std::vector<std::uint8_t>& jpeg) {
            return pf::testing::encodeWithTool(
                "exiftool -q -overwrite_original -GPSLatitude=46.4 -GPSLatitudeRef=N in.jpg && cp "
                "in.jpg out.jpg",
                {{"in.jpg", jpeg}}, "out.jpg");
        });
    }

    // The gallery's files on the server, by relative name (the upload's own
    // mark left out).
    static std::set<std::string> filesOnServer(const publish::testing::FtpTestServer& server)
    {
        std::set<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(server.root()))
            if (entry.is_regular_file())
                files.insert(fs::relative(entry.path(), server.root()).string());
        std::erase_if(files, [](const std::string& name) {
            return name.ends_with(publish::kServerMarkName);
        });
        return files;
    }

    // The completion question with what the job did between its first line
    // and the address.
    std::string openQuestion(const std::string& whatWasDone) const
    {
        return "ask OpenGallery Datei: Erstellung abgeschlossen!\r" + whatWasDone +
               "\rAdresse: " + gallery::galleryStartAddress(settings.outputFolder) +
               "\rMöchten Sie sich die Galerie ansehen?";
    }

    TempFolder temp;
    gallery::PictureList pictures;
    gallery::GallerySettings settings;
};

TEST_F(GalleryJobTest, TheStepsFollowTheBuildAndTheFormComesBackLast)
{
    addPicture("a.jpg");
    addPicture("b.jpg");
    settings.includeRawData = true;
    RecordingJobHost host;
    host.openAnswer = gallery::Answer::Yes;

    EXPECT_EQ(run(host), JobOutcome::Completed);

    EXPECT_EQ(host.calls,
              (std::vector<std::string>{
                  "lock",
                  "begin 2",
                  "message RawDataCopying Rohdaten:: Die Rohdaten werden jetzt kopiert!",
                  openQuestion("2 Bilder neu erstellt, 0 unverändert übernommen."),
                  "open file://" + settings.outputFolder + "html/vorsch0.html",
                  "restore",
              }));
    EXPECT_TRUE(fs::exists(output("roh/a.jpg")));
    EXPECT_TRUE(fs::exists(output("roh/b.jpg")));
    EXPECT_TRUE(fs::exists(output("bilder/view1.html")));
}

// The completion question counts what a rebuild made anew, what it kept and
// what it left out, by name.
TEST_F(GalleryJobTest, TheCompletionQuestionSaysWhatWasMadeKeptAndLeftOut)
{
    addPicture("a.jpg");
    addPicture("b.jpg");
    RecordingJobHost first;
    ASSERT_EQ(run(first), JobOutcome::Completed);
    EXPECT_EQ(
        first.callsStartingWith("ask OpenGallery"),
        std::vector<std::string>{openQuestion("2 Bilder neu erstellt, 0 unverändert übernommen.")});

    addPicture("c.jpg");
    temp.write("quelle/kaputt.jpg", "kein Bild");
    pictures.rows.push_back({"kaputt.jpg", "1", "", ""});
    RecordingJobHost again;
    EXPECT_EQ(run(again), JobOutcome::CompletedWithProblems);
    EXPECT_EQ(again.callsStartingWith("ask OpenGallery"),
              std::vector<std::string>{openQuestion(
                  "1 Bild neu erstellt, 2 unverändert übernommen.\r1 Bild ausgelassen, es "
                  "konnte nicht gelesen werden: kaputt.jpg")});
}

// What the build reported comes as one notice each, in a fixed order; what
// could not be written stands instead of the completion question. A long
// list shows its first twenty entries and counts the rest.
TEST_F(GalleryJobTest, TheClosingNoticesNameWhatTheBuildReported)
{
    addPicture("a.jpg");
    RecordingJobHost first;
    ASSERT_EQ(run(first), JobOutcome::Completed);

    temp.write("galerie/bilder/notiz.txt", "eigen");
    fs::remove(output("html/vorsch0.html"));
    fs::create_directories(output("html/vorsch0.html")); // where the page goes
    std::vector<std::string> unreadable;
    for (int i = 0; i < 22; ++i) {
        const std::string name = "kaputt" + std::to_string(10 + i) + ".jpg";
        temp.write("quelle/" + name, "kein Bild");
        pictures.rows.push_back({name, "1", "", ""});
        unreadable.push_back(pictures.sourceFolder + name);
    }
    RecordingJobHost host;

    EXPECT_EQ(run(host), JobOutcome::CompletedWithProblems);

    const std::vector<std::string> messages = host.callsStartingWith("message");
    ASSERT_EQ(messages.size(), 3u) << ::testing::PrintToString(host.calls);
    EXPECT_EQ(messages[0], "message KeptFiles Hinweis: " + std::string(texts::kKeptFilesText) +
                               "\r" + output("bilder/notiz.txt") + "\r" +
                               output("html/vorsch0.html/"));
    EXPECT_TRUE(messages[1].starts_with(
        "message Problems Fehler: " + std::string(texts::kUnreadablePicturesText) + "\r" +
        unreadable[0] + ": "))
        << messages[1];
    EXPECT_NE(messages[1].find(unreadable[19] + ": "), std::string::npos);
    EXPECT_EQ(messages[1].find(unreadable[20]), std::string::npos);
    EXPECT_TRUE(messages[1].ends_with("\r… und 2 weitere")) << messages[1];
    EXPECT_EQ(messages[2],
              "message Problems Fehler: " + std::string(gallery::texts::kUnwrittenText) + "\r" +
                  output("html/vorsch0.html"));
    EXPECT_TRUE(host.callsStartingWith("ask OpenGallery").empty());
    EXPECT_EQ(host.calls.back(), "restore");
}

TEST_F(GalleryJobTest, NothingFollowsABuildThatDidNotFinish)
{
    struct Case {
        const char* what;
        int pictures;
        int cancelBeforePicture;
        JobOutcome outcome;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"cancelled before the first picture",
         2,
         0,
         JobOutcome::Cancelled,
         {"lock", "begin 2", "restore"}},
        {"refused: no pictures",
         0,
         -1,
         JobOutcome::Refused,
         {"message Refused Fehler: Sie haben keine Bilder geladen!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pictures.rows.clear();
        for (int i = 0; i < c.pictures; ++i)
            addPicture("p" + std::to_string(i) + ".jpg");
        settings.includeRawData = true;
        settings.publish = true;
        RecordingJobHost host;
        host.cancelBeforePicture = c.cancelBeforePicture;

        EXPECT_EQ(run(host), c.outcome);

        EXPECT_EQ(host.calls, c.calls);
        EXPECT_FALSE(fs::exists(output("roh")));
    }
}

TEST_F(GalleryJobTest, AFailedUploadIsReportedAndTheJobStillFinishes)
{
    addPicture("a.jpg");
    settings.publish = true;
    RecordingJobHost host;
    host.login = {"127.0.0.1:1", "nutzer", "geheim", ""}; // nothing listens on port 1

    EXPECT_EQ(run(host), JobOutcome::CompletedWithProblems);

    EXPECT_EQ(host.calls, (std::vector<std::string>{
                              "lock",
                              "begin 1",
                              "upload login",
                              "upload message Meldung:: Die Dateien werden jetzt Hochgeladen!",
                              "upload shown",
                              "upload message Fehler: Die Dateien können nicht hochgeladen "
                              "werden!\r" +
                                  reasonText(Reason::ServerRefusesConnection, {"127.0.0.1", 1}),
                              "upload hidden",
                              openQuestion("1 Bild neu erstellt, 0 unverändert übernommen."),
                              "restore",
                          }));
}

// The closing question starts by saying how many copies in "roh" lost their
// position: one, several, or nothing said when none held one.
TEST_F(GalleryJobTest, TheClosingQuestionCountsThePositionsRemoved)
{
    settings.includeRawData = true;
    addPicture("a.jpg");
    addPicture("b.jpg");
    addPicture("c.jpg");
    struct Round {
        const char* added; // gets a position before this round
        std::string opening;
    };
    const Round rounds[] = {
        {nullptr, ""},
        {"a.jpg", std::string(texts::kLocationRemovedText) + "\r"},
        {"b.jpg", "Aus 2 Kopien in „roh“ wurden die Ortsangaben (GPS) entfernt.\r"},
    };
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.opening);
        if (round.added)
            givePosition(round.added);
        RecordingJobHost host;
        ASSERT_EQ(run(host), JobOutcome::Completed);
        // The count opens the closing question, before what the job did.
        const std::vector<std::string> asked = host.callsStartingWith("ask OpenGallery");
        ASSERT_EQ(asked.size(), 1u);
        const std::string opening = "ask OpenGallery " + std::string(texts::kOpenGalleryTitle) +
                                    ": " + round.opening + "Erstellung abgeschlossen!";
        EXPECT_TRUE(asked.front().starts_with(opening)) << asked.front();
        EXPECT_TRUE(asked.front().ends_with(texts::kOpenGalleryText)) << asked.front();
    }

    // A copy kept with its position is not current once positions are to go:
    // it is made again without one, though neither file changed.
    settings.keepLocation = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // stamps settle
    RecordingJobHost keeping;
    ASSERT_EQ(run(keeping), JobOutcome::Completed);
    const auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>{std::istreambuf_iterator<char>(in),
                                 std::istreambuf_iterator<char>()};
    };
    EXPECT_EQ(bytes(output("roh/a.jpg")), bytes(pictures.sourceFolder + "a.jpg"));
    settings.keepLocation = false;
    RecordingJobHost removing;
    ASSERT_EQ(run(removing), JobOutcome::Completed);
    EXPECT_NE(bytes(output("roh/a.jpg")), bytes(pictures.sourceFolder + "a.jpg"));
}

// A copy whose position cannot go is not made: the closing notice names it
// with the reason, and counts only the copy read back without a position.
TEST_F(GalleryJobTest, ACopyThatKeepsItsPositionIsNamedAndNotCounted)
{
    settings.includeRawData = true;
    addPicture("a.jpg");
    addPicture("b.jpg");
    givePosition("a.jpg");
    rewrite("b.jpg", [](const std::vector<std::uint8_t>& jpeg) {
        return pf::testing::withExif(jpeg, pf::testing::gpsOverFirstDirectory());
    });
    RecordingJobHost host;

    EXPECT_EQ(run(host), JobOutcome::CompletedWithProblems);

    const std::vector<std::string> problems = host.callsStartingWith("message Problems");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems.front().find(std::string(texts::kLocationRemovedText) + "\r" +
                                    std::string(gallery::texts::kUnwrittenText)),
              std::string::npos)
        << problems.front();
    EXPECT_NE(problems.front().find(output("roh/b.jpg") +
                                    " (Die Ortsangaben konnten nicht entfernt werden: EXIF "
                                    "(APP1): der EXIF-Block ist beschädigt)"),
              std::string::npos)
        << problems.front();
    EXPECT_TRUE(fs::exists(output("roh/a.jpg")));
    EXPECT_FALSE(fs::exists(output("roh/b.jpg")));
}

// The upload's messages, status line and progress reach the same host as the
// build's, between the last page and the closing question.
TEST_F(GalleryJobTest, APublishedGalleryArrivesThroughTheOneHost)
{
    publish::testing::FtpTestServer server;
    ASSERT_TRUE(server.started());
    addPicture("a.jpg");
    settings.publish = true;
    RecordingJobHost host;
    host.login = {server.hostText(), server.user(), server.password(), "galerie",
                  publish::ConnectionKind::Ftp};

    EXPECT_EQ(run(host), JobOutcome::Completed);

    std::size_t localFiles = 0;
    for (const char* folder : {"bilder", "html"}) {
        for (const auto& entry : fs::directory_iterator(output(folder))) {
            ++localFiles;
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(fs::exists(server.root() + "galerie/" + folder + "/" + name)) << name;
        }
    }
    // The root page goes beside the two folders.
    EXPECT_TRUE(fs::exists(server.root() + "galerie/index.html"));
    EXPECT_EQ(host.callsStartingWith("status Upload :").size(), localFiles + 1);
    EXPECT_GT(host.progressCalls, 0);
    const std::vector<std::string>& calls = host.calls;
    ASSERT_GE(calls.size(), 7u);
    EXPECT_EQ(calls[2], "upload login");
    EXPECT_EQ(calls[3], "upload message Meldung:: Die Dateien werden jetzt Hochgeladen!");
    EXPECT_EQ(calls[calls.size() - 3], "upload hidden");
    EXPECT_EQ(calls[calls.size() - 2],
              openQuestion("1 Bild neu erstellt, 0 unverändert übernommen.\rHochgeladen: " +
                           std::to_string(localFiles + 1) +
                           " Dateien gesendet, 0 unverändert auf dem Server."));
    EXPECT_EQ(calls.back(), "restore");
}

// Republishing a gallery whose pictures did not change reads none of them:
// the build vouches for their content by their stamps, so the upload learns
// that they are as sent without opening them.
TEST_F(GalleryJobTest, APublishedGalleryRepublishedUnchangedOpensNoPicture)
{
    class OpenLog : public files::DiskStepObserver {
    public:
        OpenLog() : m_before(files::watchDiskSteps(this)) {}
        ~OpenLog() override { files::watchDiskSteps(m_before); }
        OpenLog(const OpenLog&) = delete;
        OpenLog& operator=(const OpenLog&) = delete;
        void onDiskStep(files::DiskStep step, const std::string& path) override
        {
            const std::lock_guard lock(m_mutex);
            if (step == files::DiskStep::Open && path.find("/bilder/img") != std::string::npos)
                pictures.push_back(path);
        }
        std::vector<std::string> pictures;

    private:
        std::mutex m_mutex;
        files::DiskStepObserver* m_before;
    };
    publish::testing::FtpTestServer server;
    ASSERT_TRUE(server.started());
    addPicture("a.jpg");
    addPicture("b.jpg", 180);
    settings.publish = true;
    RecordingJobHost first;
    first.login = {server.hostText(), server.user(), server.password(), "galerie",
                   publish::ConnectionKind::Ftp};
    ASSERT_EQ(run(first), JobOutcome::Completed);

    RecordingJobHost again;
    again.login = first.login;
    const OpenLog log;
    EXPECT_EQ(run(again), JobOutcome::Completed);
    EXPECT_EQ(log.pictures, std::vector<std::string>{});
    EXPECT_EQ(again.callsStartingWith("status Upload :"), std::vector<std::string>{});
}

// The user's own files in the gallery's folders stay at home: the server
// gets exactly the files the build named, and the closing notice says that
// the kept ones were not sent.
TEST_F(GalleryJobTest, APublishedGallerySendsOnlyTheFilesTheBuildNamed)
{
    publish::testing::FtpTestServer server;
    ASSERT_TRUE(server.started());
    addPicture("a.jpg");
    settings.includeRawData = true;
    RecordingJobHost unpublished;
    ASSERT_EQ(run(unpublished), JobOutcome::Completed);
    settings.publish = true;
    const std::vector<std::string> foreign = {"bilder/notizen.txt", "bilder/.hidden",
                                              "html/.htpasswd-backup"};
    for (const std::string& name : foreign)
        temp.write("galerie/" + name, "eigen");
    RecordingJobHost host;
    host.login = {server.hostText(), server.user(), server.password(), "",
                  publish::ConnectionKind::Ftp};

    EXPECT_EQ(run(host), JobOutcome::Completed);

    std::set<std::string> onServer = filesOnServer(server);
    std::set<std::string> built;
    for (const char* folder : {"bilder", "html"})
        for (const auto& entry : fs::directory_iterator(output(folder)))
            built.insert(std::string(folder) + "/" + entry.path().filename().string());
    built.insert("index.html");
    for (const std::string& name : foreign) {
        EXPECT_TRUE(built.erase(name)) << name << " stays at home";
        EXPECT_FALSE(onServer.contains(name)) << name;
    }
    EXPECT_EQ(onServer, built);
    EXPECT_TRUE(fs::exists(output("roh/a.jpg")));

    const std::vector<std::string> kept = host.callsStartingWith("message KeptFiles");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].ends_with(output("html/.htpasswd-backup") + "\r" +
                                  std::string(texts::kKeptFilesNotUploadedText)))
        << kept[0];
}

// Files the gallery no longer has that a removeStale could not delete leave
// the server showing pictures the user took away: that is an error the user
// must see, not only a line of the summary, and the job did not complete.
TEST_F(GalleryJobTest, APublishedGalleryWhoseStaleFilesStayIsAProblem)
{
    struct Case {
        const char* reason;
        publish::testing::Deletions deletions;
        JobOutcome outcome;
        bool staleOnServer;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"a server that deletes",
         publish::testing::Deletions::Allowed,
         JobOutcome::Completed,
         false,
         {}},
        {"a server that refuses to delete",
         publish::testing::Deletions::Refused,
         JobOutcome::CompletedWithProblems,
         true,
         {"message Problems Fehler: " + std::string(texts::kStaleFilesKeptText) +
          "\r3 von 3 Dateien, die die Galerie nicht mehr hat, liegen weiter auf dem Server."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        publish::testing::FtpTestServer server(c.deletions);
        ASSERT_TRUE(server.started());
        fs::remove_all(settings.outputFolder);
        pictures.rows.clear();
        addPicture("a.jpg");
        addPicture("b.jpg");
        settings.publish = true;
        settings.pageDesign = gallery::PageDesign::Classic; // no 2x twins among the stale
        RecordingJobHost first;
        first.login = {server.hostText(), server.user(), server.password(), "",
                       publish::ConnectionKind::Ftp};
        ASSERT_EQ(run(first), JobOutcome::Completed);
        pictures.rows.pop_back(); // b.jpg: its picture, thumbnail and page are stale
        RecordingJobHost host;
        host.login = first.login;
        JobOptions options;
        options.build.jobs = 2;
        options.removeStale = true;

        EXPECT_EQ(runGalleryJob(settings, pictures, host, options), c.outcome);

        EXPECT_EQ(fs::exists(server.root() + "bilder/img1.jpg"), c.staleOnServer);
        EXPECT_TRUE(fs::exists(server.root() + "bilder/img0.jpg"));
        std::vector<std::string> errors = host.callsStartingWith("upload message Fehler");
        for (const std::string& call : host.callsStartingWith("message Problems"))
            errors.push_back(call);
        EXPECT_EQ(errors, c.errors);
    }
}

// A link planted at a page's place (here by an unpacked archive) points at a
// private file: the build reports the page as unwritten, and the publish
// leaves it at home, named, instead of sending the file behind the link.
TEST_F(GalleryJobTest, APageTheBuildCouldNotWriteIsNeverPublished)
{
    publish::testing::FtpTestServer server;
    ASSERT_TRUE(server.started());
    const std::string secret = "Kontonummer 1234";
    temp.write("privat.txt", secret);
    settings.pageDesign = gallery::PageDesign::Classic;
    addPicture("a.jpg");
    addPicture("b.jpg");
    RecordingJobHost first;
    ASSERT_EQ(run(first), JobOutcome::Completed);
    const std::string page = settings.outputFolder + "bilder/view0.html";
    fs::remove(page);
    fs::create_symlink(temp / "privat.txt", page);

    settings.publish = true;
    RecordingJobHost host;
    host.login = {server.hostText(), server.user(), server.password(), "",
                  publish::ConnectionKind::Ftp};
    EXPECT_EQ(run(host), JobOutcome::CompletedWithProblems);

    EXPECT_FALSE(fs::exists(server.root() + "bilder/view0.html"));
    EXPECT_TRUE(fs::exists(server.root() + "bilder/view1.html"));
    for (const std::string& name : filesOnServer(server)) {
        std::ifstream in(server.root() + name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        EXPECT_EQ(bytes.str().find(secret), std::string::npos) << name;
    }
    const std::string named =
        "message Problems Fehler: " + std::string(texts::kUploadIncompleteText) + "\r" +
        reasonText(Reason::UploadFileNotRegular, {page});
    EXPECT_EQ(host.callsStartingWith(named).size(), 1u) << ::testing::PrintToString(host.calls);
}

// Gallery A, then gallery B from another save folder to the same place,
// then A again: the server must show A's pages and pictures, byte for byte,
// not B's under the names of A's record.
TEST_F(GalleryJobTest, APublishedGalleryOverwrittenByAnotherIsSentWhole)
{
    publish::testing::FtpTestServer server;
    ASSERT_TRUE(server.started());
    settings.publish = true;
    const UploadLogin login{server.hostText(), server.user(), server.password(), "galerie",
                            publish::ConnectionKind::Ftp};
    const auto publishGallery = [&](const std::string& folder, std::uint8_t green) {
        settings.outputFolder = folder;
        pictures.rows.clear();
        addPicture("bild.jpg", green);
        RecordingJobHost host;
        host.login = login;
        EXPECT_EQ(run(host), JobOutcome::Completed);
        return host.callsStartingWith("upload message Meldung:: ");
    };
    const std::string galleryA = temp / "a/";
    (void)publishGallery(galleryA, 90);
    (void)publishGallery(temp / "b/", 250);
    const std::vector<std::string> messages = publishGallery(galleryA, 90);

    // Only the opening message: nothing counted as unchanged.
    EXPECT_EQ(messages.size(), 1u) << ::testing::PrintToString(messages);
    const std::set<std::string> onServer = filesOnServer(server);
    EXPECT_TRUE(onServer.contains("galerie/bilder/img0.jpg"));
    for (const std::string& name : onServer) {
        const std::string local = galleryA + name.substr(std::string("galerie/").size());
        std::ifstream a(local, std::ios::binary), remote(server.root() + name, std::ios::binary);
        std::ostringstream localBytes, remoteBytes;
        localBytes << a.rdbuf();
        remoteBytes << remote.rdbuf();
        EXPECT_EQ(localBytes.str(), remoteBytes.str()) << name;
    }
}

} // namespace
} // namespace pf::job
