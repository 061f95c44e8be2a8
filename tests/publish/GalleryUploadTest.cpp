#include "publish/GalleryUpload.h"

#include "common/Reasons.h"
#include "files/ContentHash.h"
#include "files/KnownContent.h"
#include "publish/ServerMark.h"
#include "publish/UploadRecord.h"
#include "tests/publish/FtpCalls.h"
#include "tests/support/FtpTestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace pf::publish {
namespace {

namespace fs = std::filesystem;
using testing::ftpCall;
using testing::FtpTestServer;

// Everything the upload shows, in order; keep-alive calls are only counted,
// as their number depends on timing.
struct RecordingHost : UploadHost {
    std::vector<std::string> events;
    int keepAlives = 0;
    std::function<void(const std::string&)> onStatus;
    std::function<void(int)> onProgress;

    void showMessage(std::string_view caption, std::string_view text) override
    {
        events.push_back("message " + std::string(caption) + " " + std::string(text));
    }
    void showUploadProgress() override { events.push_back("show"); }
    void setStatusText(std::string_view text) override
    {
        events.push_back("status " + std::string(text));
        if (onStatus)
            onStatus(std::string(text));
    }
    void hideUploadControls() override { events.push_back("hide"); }
    void setProgress(int percent) override
    {
        events.push_back(std::to_string(percent));
        if (onProgress)
            onProgress(percent);
    }
    void keepAlive() override { ++keepAlives; }
};

// Every file below folder, by relative path, with its bytes.
std::map<std::string, std::string> treeOf(const std::string& folder)
{
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string relative = fs::relative(entry.path(), folder).string();
        if (entry.is_directory()) {
            tree[relative + "/"] = "";
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            tree[relative] = bytes.str();
        }
    }
    return tree;
}

// What the server holds of the gallery: its files without the upload's mark.
std::map<std::string, std::string> galleryOnServer(const std::string& folder)
{
    std::map<std::string, std::string> tree = treeOf(folder);
    tree.erase(std::string(kServerMarkName));
    return tree;
}

// The gallery's files the server was asked to store, in order, each by the
// name it was renamed to (it travels under its temporary name).
std::vector<std::string> galleryStores(const FtpTestServer& server)
{
    std::vector<std::string> stored = server.storedFiles();
    std::erase_if(stored, [](const std::string& name) { return name.ends_with(kServerMarkName); });
    for (std::string& name : stored) {
        const std::optional<std::string> final = nameBehindTemporary(name);
        EXPECT_TRUE(final) << name << " was stored under its own name";
        name = final.value_or(name);
    }
    return stored;
}

// The part of a gallery folder that a publish sends ("roh" and the upload
// records stay at home).
std::map<std::string, std::string> publishedTree(const std::string& gallery)
{
    std::map<std::string, std::string> tree = treeOf(gallery);
    std::erase_if(tree, [](const auto& entry) {
        const std::string& path = entry.first;
        const bool folder = path == "bilder/" || path == "html/";
        const bool fileInFolder = (path.starts_with("bilder/") || path.starts_with("html/")) &&
                                  std::count(path.begin(), path.end(), '/') == 1 &&
                                  path.back() != '/';
        return !folder && !fileInFolder;
    });
    return tree;
}

void writeFile(const std::string& path, std::size_t size, char fill)
{
    std::ofstream out(path, std::ios::binary);
    out << std::string(size, fill);
}

// The upload records of a save folder, by path.
std::vector<std::string> uploadRecordsIn(const std::string& gallery)
{
    std::vector<std::string> records;
    for (const auto& entry : fs::directory_iterator(gallery))
        if (entry.path().filename().string().starts_with(".pictureforge-upload-"))
            records.push_back(entry.path().string());
    return records;
}

const std::string kWelcome = "message Meldung: Die Dateien werden jetzt Hochgeladen!";
const std::string kFailure = "message Fehler Die Dateien k\xc3\xb6nnen nicht hochgeladen werden!";

class GalleryUploadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.started()) << "the test FTP server did not start";
        m_gallery = m_server.scratch() + "gallery/";
        fs::create_directories(m_gallery + "bilder/sub");
        fs::create_directories(m_gallery + "html");
        fs::create_directories(m_gallery + "roh");
        writeFile(m_gallery + "bilder/img0.jpg", 5000, 'a');
        writeFile(m_gallery + "bilder/Img1.jpg", 1, 'b');
        writeFile(m_gallery + "bilder/imgklein0.jpg", 2048, 'c');
        writeFile(m_gallery + "bilder/view0.html", 0, 'd');
        writeFile(m_gallery + "bilder/sub/not-sent.jpg", 10, 'e');
        writeFile(m_gallery + "html/vorsch0.html", 4096, 'f');
        writeFile(m_gallery + "roh/source.jpg", 10, 'g');
        writeFile(m_gallery + ".pictureforge-record", 10, 'h'); // the build's own bookkeeping
    }

    // The files a build of the fixture names as the gallery's: every file
    // directly in "bilder" and "html" but the foreign ones, and a source copy.
    UploadOptions options() const { return optionsFor(m_gallery); }
    UploadOptions optionsFor(const std::string& gallery) const
    {
        UploadOptions chosen;
        for (const char* folder : {"bilder", "html"}) {
            for (const auto& entry : fs::directory_iterator(gallery + folder)) {
                const std::string name =
                    std::string(folder) + "/" + entry.path().filename().string();
                if (entry.is_regular_file() && !m_foreign.contains(name))
                    chosen.files.push_back(name);
            }
        }
        chosen.files.push_back("roh/source.jpg");
        return chosen;
    }
    // An empty login folder on the server and no upload record at home:
    // the next publish is the first.
    void startOver() const
    {
        fs::remove_all(m_server.root());
        fs::create_directory(m_server.root());
        for (const std::string& record : uploadRecordsIn(m_gallery))
            fs::remove(record);
    }
    ConnectionSettings login() const
    {
        return {m_server.hostText(), m_server.user(), m_server.password(), ConnectionKind::Ftp};
    }

    FtpTestServer m_server;
    std::string m_gallery;
    // Files in the gallery's folders that the build did not name.
    std::set<std::string> m_foreign;
};

TEST_F(GalleryUploadTest, SendsBilderThenHtmlIntoTheFoldersItMade)
{
    RecordingHost host;
    const UploadReport report = uploadGallery(login(), m_gallery, host, options());

    const std::vector<std::string> expected = {
        kWelcome,
        "show",
        "status Upload :img0.jpg",
        "34",
        "67",
        "100",
        "status Upload :Img1.jpg",
        "50",
        "100",
        "status Upload :imgklein0.jpg",
        "50",
        "100",
        "status Upload :view0.html", // empty: no pass, -1, but the server gets the empty file
        "status Upload :vorsch0.html",
        "34",
        "67",
        "100",
        "hide"};
    EXPECT_EQ(host.events, expected);
    EXPECT_TRUE(report.connected);
    EXPECT_EQ(report.filesSent, 4);
    EXPECT_EQ(report.filesFailed, 1);

    EXPECT_EQ(galleryOnServer(m_server.root()), publishedTree(m_gallery));
    EXPECT_EQ(m_server.loginCount(), 1); // one connection for every folder and file
}

TEST_F(GalleryUploadTest, RefusedLoginShowsTheErrorAndSendsNothing)
{
    RecordingHost host;
    ConnectionSettings wrong = login();
    wrong.password += "x";
    const UploadReport report = uploadGallery(wrong, m_gallery, host, options());
    EXPECT_EQ(host.events,
              (std::vector<std::string>{
                  kWelcome, "show", kFailure + "\r" + reasonText(Reason::LoginRefused), "hide"}));
    EXPECT_EQ(report.failure.cause, FailureCause::LoginRefused);
    EXPECT_FALSE(report.connected);
    EXPECT_TRUE(treeOf(m_server.root()).empty());
}

// Every failure before the first file names its cause in German after the
// general sentence, and no message ever holds the password.
TEST_F(GalleryUploadTest, AFailureBeforeSendingNamesItsCauseAndNeverThePassword)
{
    writeFile(m_server.root() + "datei.txt", 3, 'd');
    struct Case {
        const char* why;
        std::string host;
        std::string password;
        std::string folder;
        FailureCause cause;
        std::string reason;
    };
    const int closedPort = testing::unusedLoopbackPort();
    const Case cases[] = {
        {"no such server", "pictureforge-test.invalid", m_server.password(), "",
         FailureCause::NoSuchHost,
         reasonText(Reason::ServerNotFound, {"pictureforge-test.invalid"})},
        {"nothing listens on the port", "127.0.0.1:" + std::to_string(closedPort),
         m_server.password(), "", FailureCause::ConnectionRefused,
         reasonText(Reason::ServerRefusesConnection, {"127.0.0.1", closedPort})},
        {"a wrong password", m_server.hostText(), "falsch-" + m_server.password(), "",
         FailureCause::LoginRefused, reasonText(Reason::LoginRefused)},
        {"a folder the server refuses", m_server.hostText(), m_server.password(), "datei.txt",
         FailureCause::FolderRefused, reasonText(Reason::RemoteFolderRefused, {"datei.txt"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RecordingHost host;
        UploadOptions chosen = options();
        chosen.remoteFolder = c.folder;
        const ConnectionSettings connection{c.host, m_server.user(), c.password,
                                            ConnectionKind::Ftp};
        const UploadReport report = uploadGallery(connection, m_gallery, host, chosen);
        EXPECT_EQ(report.failure.cause, c.cause);
        EXPECT_EQ(host.events,
                  (std::vector<std::string>{kWelcome, "show", kFailure + "\r" + c.reason, "hide"}));
        for (const std::string& event : host.events)
            EXPECT_EQ(event.find(m_server.password()), std::string::npos) << event;
    }
}

TEST_F(GalleryUploadTest, RemoteFolderHoldsBothFoldersAndTheirFiles)
{
    fs::create_directory(m_server.root() + "www");
    UploadOptions chosen = options();
    chosen.remoteFolder = "www";
    RecordingHost host;
    const UploadReport report = uploadGallery(login(), m_gallery, host, chosen);
    EXPECT_EQ(report.filesSent, 4);
    EXPECT_EQ(fs::file_size(m_server.root() + "www/bilder/img0.jpg"), 5000u);
    EXPECT_EQ(fs::file_size(m_server.root() + "www/html/vorsch0.html"), 4096u);
    EXPECT_FALSE(fs::exists(m_server.root() + "html"));
}

// A CR, LF or NUL would end the USER, PASS or CWD line early and make the
// server run a command of the sender's choosing.
TEST_F(GalleryUploadTest, LineBreaksInLoginOrFolderAreRefusedBeforeConnecting)
{
    writeFile(m_server.root() + "victim.txt", 6, 'v');
    const std::string injected = "\r\nDELE victim.txt";
    struct Case {
        const char* what;
        std::string user, password, folder;
        Reason reason;
    };
    const Case cases[] = {
        {"user", m_server.user() + injected, m_server.password(), "", Reason::UserNameHasLineBreak},
        {"password", m_server.user(), m_server.password() + injected, "",
         Reason::PasswordHasLineBreak},
        {"password with LF only", m_server.user(), m_server.password() + "\nDELE victim.txt", "",
         Reason::PasswordHasLineBreak},
        {"password with NUL", m_server.user(), m_server.password() + std::string(1, '\0') + "x", "",
         Reason::PasswordHasLineBreak},
        {"folder", m_server.user(), m_server.password(), "www" + injected,
         Reason::RemoteFolderHasLineBreak},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingHost host;
        UploadOptions chosen = options();
        chosen.remoteFolder = c.folder;
        const ConnectionSettings connection{m_server.hostText(), c.user, c.password,
                                            ConnectionKind::Ftp};

        const UploadReport report = uploadGallery(connection, m_gallery, host, chosen);

        EXPECT_FALSE(report.connected);
        EXPECT_EQ(host.events,
                  (std::vector<std::string>{kWelcome, "show",
                                            kFailure + "\r" + reasonText(c.reason), "hide"}));
        // The client layer on its own sends nothing either.
        EXPECT_EQ(ftpCall(FtpOperation::CreateFolder, m_server.hostText(), c.user, c.password,
                          c.folder, "x"),
                  kFtpNoConnection);
        EXPECT_EQ(m_server.loginCount(), 0);
        EXPECT_TRUE(fs::exists(m_server.root() + "victim.txt"));
    }
}

TEST_F(GalleryUploadTest, ARemoteFolderTheServerRefusesEndsTheUpload)
{
    writeFile(m_server.root() + "datei.txt", 3, 'd');
    struct Case {
        const char* what;
        std::string folder;
        bool refused;
    };
    const Case cases[] = {
        {"a missing folder is made", "neu", false},
        {"missing levels are made one by one", "web/galerie/2026", false},
        {"a file of that name", "datei.txt", true},
        {"a level below a file", "datei.txt/unten", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingHost host;
        UploadOptions chosen = options();
        chosen.remoteFolder = c.folder;

        const UploadReport report = uploadGallery(login(), m_gallery, host, chosen);

        // Nothing may land in the login folder instead.
        EXPECT_FALSE(fs::exists(m_server.root() + "html"));
        EXPECT_FALSE(fs::exists(m_server.root() + "bilder"));
        if (!c.refused) {
            EXPECT_TRUE(report.connected);
            EXPECT_EQ(report.filesSent, 4);
            EXPECT_TRUE(fs::exists(m_server.root() + c.folder + "/html/vorsch0.html"));
            continue;
        }
        EXPECT_FALSE(report.connected);
        EXPECT_EQ(report.filesSent, 0);
        EXPECT_EQ(
            host.events,
            (std::vector<std::string>{
                kWelcome, "show",
                kFailure + "\r" + reasonText(Reason::RemoteFolderRefused, {c.folder}), "hide"}));
    }
}

TEST_F(GalleryUploadTest, ServerStoppingMidwayFailsTheRestAfterOneReconnect)
{
    for (int i = 0; i < 20; ++i)
        writeFile(m_gallery + "html/page" + std::to_string(100 + i) + ".html", 20000, 'p');
    RecordingHost host;
    std::string current;
    host.onStatus = [&](const std::string& status) { current = status; };
    host.onProgress = [&](int percent) {
        // Halfway through the second page, in the middle of its transfer.
        if (current == "Upload :page101.html" && percent == 50)
            m_server.stop();
    };
    const UploadReport report = uploadGallery(login(), m_gallery, host, options());
    EXPECT_TRUE(report.connected);
    EXPECT_EQ(report.filesSent, 4);        // img0, Img1, imgklein0 and page100
    EXPECT_EQ(report.filesFailed, 25 - 4); // the empty view0.html, then page101 onwards

    // The broken file's passes still run to the end; the later files find no
    // server and run no pass at all.
    const auto broken =
        std::find(host.events.begin(), host.events.end(), "status Upload :page101.html");
    ASSERT_NE(broken, host.events.end());
    EXPECT_EQ(std::vector<std::string>(broken + 1, broken + 12),
              (std::vector<std::string>{"10", "20", "30", "40", "50", "60", "70", "80", "90", "100",
                                        "status Upload :page102.html"}));
    // page101 lost the connection and page102 could not make a new one: the
    // rest is given up without trying.
    EXPECT_EQ(host.events.back(), "hide");
    EXPECT_EQ(host.events[host.events.size() - 2], "status Upload :page102.html");
    EXPECT_TRUE(report.connectionLost);
}

// The user's own files beside the gallery's stay at home: only what the
// build named is sent, and removeStale takes back from the server what an
// earlier publish sent of them.
TEST_F(GalleryUploadTest, OnlyTheFilesTheBuildNamedAreSent)
{
    const std::vector<std::string> foreign = {"bilder/notizen.txt", "bilder/.hidden",
                                              "html/.htpasswd-backup"};
    struct Case {
        const char* reason;
        bool sentBefore; // an earlier publish sent them as the gallery's
        bool removeStale;
        bool onServer;
    } const cases[] = {
        {"files the build did not name are not sent", false, false, false},
        {"sent before, they stay on the server by default", true, false, true},
        {"sent before, removeStale deletes them there", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        startOver();
        m_foreign.clear();
        for (const std::string& name : foreign)
            writeFile(m_gallery + name, 12, 'n');
        if (c.sentBefore) {
            RecordingHost earlier;
            ASSERT_EQ(uploadGallery(login(), m_gallery, earlier, options()).filesFailed, 1);
        }
        m_foreign.insert(foreign.begin(), foreign.end());

        UploadOptions chosen = options();
        chosen.removeStale = c.removeStale;
        RecordingHost host;
        const UploadReport report = uploadGallery(login(), m_gallery, host, chosen);

        EXPECT_EQ(report.filesRemoved, c.sentBefore && c.removeStale ? 3 : 0);
        const auto remote = treeOf(m_server.root());
        for (const std::string& name : foreign) {
            EXPECT_EQ(remote.count(name), c.onServer ? 1u : 0u) << name;
            EXPECT_TRUE(fs::exists(m_gallery + name)) << name;
        }
        EXPECT_EQ(remote.count("bilder/img0.jpg"), 1u);
        EXPECT_EQ(remote.count("html/vorsch0.html"), 1u);
        EXPECT_EQ(remote.count("roh/source.jpg"), 0u);
        EXPECT_EQ(remote.count("bilder/sub/not-sent.jpg"), 0u);
    }
}

// Only what the build wrote is sent, as it wrote it: a link at a gallery
// file's place (to a private file of the user's), a file the build could
// not write, or one whose content is not the build's stays at home, named,
// and the server gets none of its bytes.
TEST_F(GalleryUploadTest, OnlyRegularFilesAsTheBuildWroteThemAreSent)
{
    const std::string secret = "geheime Notizen";
    const std::string privateFile = m_server.scratch() + "privat.txt";
    {
        std::ofstream(privateFile) << secret;
    }
    struct Case {
        const char* reason;
        std::function<void(UploadOptions&)> arrange;
        std::string leftOut; // the gallery file that stays at home
        Reason why;
        std::size_t leftOutCount = 1; // a linked folder leaves all its files
    };
    const Case cases[] = {
        {"a link in place of a page",
         [&](UploadOptions&) {
             fs::remove(m_gallery + "html/vorsch0.html");
             fs::create_symlink(privateFile, m_gallery + "html/vorsch0.html");
         },
         "html/vorsch0.html", Reason::UploadFileNotRegular},
        {"a link in place of the pictures' folder",
         [&](UploadOptions&) {
             fs::rename(m_gallery + "bilder", m_server.scratch() + "anderswo");
             fs::create_symlink(m_server.scratch() + "anderswo", m_gallery + "bilder");
         },
         "bilder/img0.jpg", Reason::UploadFileNotRegular, 4},
        {"a file the build reported as unwritten",
         [&](UploadOptions& chosen) {
             writeFile(m_gallery + "html/vorsch0.html", secret.size(), 'x');
             chosen.unwrittenFiles = {"html/vorsch0.html"};
         },
         "html/vorsch0.html", Reason::UploadFileNotWritten},
        {"a picture whose content is not the one the build knows",
         [&](UploadOptions& chosen) {
             files::KnownContent known;
             known.content = files::fingerprintFile(m_gallery + "bilder/img0.jpg").value();
             chosen.knownContents["bilder/img0.jpg"] = known; // a stamp that no longer holds
             writeFile(m_gallery + "bilder/img0.jpg", 5000, 'z');
         },
         "bilder/img0.jpg", Reason::UploadFileNotAsBuilt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        startOver();
        fs::remove_all(m_gallery);
        SetUp();
        UploadOptions chosen = options();
        c.arrange(chosen);
        RecordingHost host;
        const UploadReport report = uploadGallery(login(), m_gallery, host, chosen);

        const auto remote = treeOf(m_server.root());
        EXPECT_EQ(remote.count(c.leftOut), 0u);
        for (const auto& [name, bytes] : remote)
            EXPECT_EQ(bytes.find(secret), std::string::npos) << name;
        ASSERT_EQ(report.leftOut.size(), c.leftOutCount);
        EXPECT_NE(std::find(report.leftOut.begin(), report.leftOut.end(),
                            reasonText(c.why, {m_gallery + c.leftOut})),
                  report.leftOut.end());
        EXPECT_EQ(report.filesFailed, c.leftOutCount == 1 ? 1 : 0)
            << "only the fixture's empty file in \"bilder\" failed";
        EXPECT_EQ(remote.count("html/vorsch0.html") + remote.count("bilder/img0.jpg"), 1u);
    }
    fs::remove_all(m_server.scratch() + "anderswo");
}

// The gallery's root page goes to the remote base folder beside "bilder"
// and "html" when the build named it, and is then known as sent; an
// index.html the build did not name stays at home.
TEST_F(GalleryUploadTest, TheRootPageIsSentOnlyWhenTheBuildNamedIt)
{
    writeFile(m_gallery + "index.html", 20, 'i');
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named" : "not named");
        startOver();
        UploadOptions chosen = options();
        if (named)
            chosen.files.push_back("index.html");
        RecordingHost host;
        const UploadReport report = uploadGallery(login(), m_gallery, host, chosen);
        EXPECT_EQ(report.filesSent, named ? 5 : 4);
        EXPECT_EQ(treeOf(m_server.root()).count("index.html"), named ? 1u : 0u);
        if (named) {
            RecordingHost again;
            EXPECT_EQ(uploadGallery(login(), m_gallery, again, chosen).filesSent, 0);
        }
    }
}

// A second publish of the same gallery after one change: which files it
// stores (the server's log of STOR), and that the server then holds the
// gallery as it is at home.
TEST_F(GalleryUploadTest, SecondPublishSendsOnlyWhatChanged)
{
    struct Case {
        const char* reason;
        std::function<void(const std::string& gallery, UploadOptions&)> change;
        std::vector<std::string> stored; // by the second publish, relative to the base folder
    };
    const std::vector<std::string> all = {"bilder/img0.jpg", "bilder/Img1.jpg",
                                          "bilder/imgklein0.jpg", "html/vorsch0.html"};
    const Case cases[] = {
        {"nothing changed: nothing is sent", [](const std::string&, UploadOptions&) {}, {}},
        {"new content of the same size and time is seen",
         [](const std::string& gallery, UploadOptions&) {
             const std::string page = gallery + "html/vorsch0.html";
             const auto time = fs::last_write_time(page);
             writeFile(page, 4096, 'F');
             fs::last_write_time(page, time);
         },
         {"html/vorsch0.html"}},
        {"a new picture goes alone",
         [](const std::string& gallery, UploadOptions&) {
             writeFile(gallery + "bilder/img2.jpg", 300, 'x');
         },
         {"bilder/img2.jpg"}},
        {"a full upload sends everything",
         [](const std::string&, UploadOptions& options) { options.fullUpload = true; }, all},
        {"another remote folder is another target",
         [this](const std::string&, UploadOptions& options) {
             fs::create_directory(m_server.root() + "www");
             options.remoteFolder = "www/";
         },
         all},
        {"a missing record means everything",
         [](const std::string& gallery, UploadOptions&) {
             for (const std::string& record : uploadRecordsIn(gallery))
                 fs::remove(record);
         },
         all},
        {"a record of another version means everything",
         [](const std::string& gallery, UploadOptions&) {
             for (const std::string& record : uploadRecordsIn(gallery))
                 std::ofstream(record, std::ios::binary) << "pictureforge-upload 99\n";
         },
         all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        startOver();
        fs::remove(m_gallery + "bilder/view0.html"); // empty: it can never arrive whole
        fs::remove(m_gallery + "bilder/img2.jpg");
        writeFile(m_gallery + "html/vorsch0.html", 4096, 'f');

        RecordingHost first;
        const UploadReport firstReport = uploadGallery(login(), m_gallery, first, options());
        ASSERT_EQ(firstReport.filesSent, 4);
        const std::size_t storedBefore = galleryStores(m_server).size();

        UploadOptions chosen = options();
        c.change(m_gallery, chosen);
        chosen.files = options().files; // a new picture is the gallery's too
        RecordingHost second;
        const UploadReport report = uploadGallery(login(), m_gallery, second, chosen);

        const std::vector<std::string> stored = galleryStores(m_server);
        std::vector<std::string> storedNow(stored.begin() + static_cast<long>(storedBefore),
                                           stored.end());
        const std::string prefix = chosen.remoteFolder.empty() ? "" : "www/";
        std::vector<std::string> expected;
        for (const std::string& name : c.stored)
            expected.push_back(prefix + name);
        EXPECT_EQ(storedNow, expected);
        EXPECT_EQ(report.filesSent, static_cast<int>(c.stored.size()));
        const int unchanged = static_cast<int>(publishedTree(m_gallery).size()) - 2 -
                              static_cast<int>(c.stored.size());
        EXPECT_EQ(report.filesUnchanged, unchanged);
        // Only files that are sent are named; the end says how many were not.
        const auto statusLines =
            std::count_if(second.events.begin(), second.events.end(),
                          [](const std::string& event) { return event.starts_with("status "); });
        EXPECT_EQ(statusLines, static_cast<long>(c.stored.size()));
        if (unchanged > 0) {
            EXPECT_EQ(second.events[second.events.size() - 2],
                      "message Meldung: " + std::to_string(unchanged) +
                          " Dateien waren unverändert und nicht erneut gesendet.");
        }
        EXPECT_EQ(galleryOnServer(m_server.root() + prefix), publishedTree(m_gallery));
    }
}

// A publish that breaks off records what arrived; the next one, with the
// server back, sends exactly the rest.
TEST_F(GalleryUploadTest, InterruptedPublishIsResumedWhereItStopped)
{
    fs::remove(m_gallery + "bilder/view0.html");
    for (int i = 0; i < 6; ++i)
        writeFile(m_gallery + "html/page" + std::to_string(100 + i) + ".html", 20000, 'p');
    RecordingHost host;
    std::string current;
    host.onStatus = [&](const std::string& status) { current = status; };
    host.onProgress = [&](int percent) {
        if (current == "Upload :page102.html" && percent == 50)
            m_server.stop();
    };
    const UploadReport broken = uploadGallery(login(), m_gallery, host, options());
    EXPECT_EQ(broken.filesSent, 5); // img0, Img1, imgklein0, page100, page101
    ASSERT_TRUE(m_server.restart());

    const std::size_t storedBefore = galleryStores(m_server).size();
    RecordingHost resumed;
    const UploadReport report = uploadGallery(login(), m_gallery, resumed, options());
    const std::vector<std::string> stored = galleryStores(m_server);
    EXPECT_EQ(
        std::vector<std::string>(stored.begin() + static_cast<long>(storedBefore), stored.end()),
        (std::vector<std::string>{"html/page102.html", "html/page103.html", "html/page104.html",
                                  "html/page105.html", "html/vorsch0.html"}));
    EXPECT_EQ(report.filesUnchanged, 5);
    EXPECT_EQ(report.filesFailed, 0);
    EXPECT_EQ(galleryOnServer(m_server.root()), publishedTree(m_gallery));
}

// Files the gallery no longer has: kept by default; with removeStale the
// ones we sent are deleted, and never a file of someone else, even one named
// like ours.
TEST_F(GalleryUploadTest, RemoveStaleDeletesOnlyFilesWeSent)
{
    struct Case {
        const char* reason;
        bool removeStale;
        bool picturePulledStays;
        int deletions;
    } const cases[] = {
        {"by default nothing is deleted", false, true, 0},
        {"removeStale deletes what we sent, once", true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        startOver();
        writeFile(m_gallery + "bilder/Img1.jpg", 1, 'b');

        RecordingHost first;
        (void)uploadGallery(login(), m_gallery, first, options());
        // The site's own files, one named like a picture of a gallery.
        writeFile(m_server.root() + "bilder/img7.jpg", 7, 'u');
        writeFile(m_server.root() + "html/index.html", 8, 'u');
        fs::remove(m_gallery + "bilder/Img1.jpg");
        const int deletesBefore = m_server.deleteCount();

        UploadOptions chosen = options();
        chosen.removeStale = c.removeStale;
        for (int publish = 0; publish < 2; ++publish) {
            RecordingHost host;
            const UploadReport report = uploadGallery(login(), m_gallery, host, chosen);
            EXPECT_EQ(report.filesRemoved, publish == 0 ? c.deletions : 0);
            EXPECT_EQ(report.filesNotRemoved, 0);
        }
        EXPECT_EQ(m_server.deleteCount() - deletesBefore, c.deletions);
        const auto remote = treeOf(m_server.root());
        EXPECT_EQ(remote.count("bilder/Img1.jpg"), c.picturePulledStays ? 1u : 0u);
        EXPECT_EQ(remote.count("bilder/img7.jpg"), 1u);
        EXPECT_EQ(remote.count("html/index.html"), 1u);
        EXPECT_EQ(remote.count("bilder/img0.jpg"), 1u);
    }
}

// A record that was tampered with or is not ours is not trusted at all: the
// publish sends everything and deletes nothing, so a name appended to it can
// never make the server delete a file outside the gallery.
TEST_F(GalleryUploadTest, ARecordItCannotTrustSendsAllAndDeletesNothing)
{
    const auto recordPath = [this] { return uploadRecordsIn(m_gallery).at(0); };
    const std::string line = "+ 00000000000000ff 3 ";
    struct Case {
        const char* reason;
        std::function<void(const std::string& record)> tamper;
    } const cases[] = {
        {"names outside the folders appended",
         [&](const std::string& record) {
             std::ofstream(record, std::ios::app) << line << "../other/important.txt\n"
                                                  << line << "/top.txt\n"
                                                  << line << "bilder/../../top.txt\n";
         }},
        {"a record over the size limit",
         [](const std::string& record) { fs::resize_file(record, kMaxUploadRecordBytes + 1); }},
        {"a link in the record's place",
         [this](const std::string& record) {
             writeFile(m_server.scratch() + "elsewhere", 3, 'x');
             fs::rename(record, m_server.scratch() + "elsewhere");
             fs::create_symlink(m_server.scratch() + "elsewhere", record);
         }},
    };
    fs::remove(m_gallery + "bilder/view0.html"); // empty: it can never arrive whole
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        startOver();
        fs::create_directories(m_server.root() + "web");
        fs::create_directories(m_server.root() + "other");
        writeFile(m_server.root() + "other/important.txt", 9, 'i');
        writeFile(m_server.root() + "top.txt", 9, 't');
        UploadOptions chosen = options();
        chosen.remoteFolder = "web";
        RecordingHost first;
        ASSERT_EQ(uploadGallery(login(), m_gallery, first, chosen).filesSent, 4);
        fs::remove(m_gallery + "bilder/Img1.jpg"); // stale: removeStale may delete it
        c.tamper(recordPath());
        const int deletesBefore = m_server.deleteCount();

        chosen = options();
        chosen.remoteFolder = "web";
        chosen.removeStale = true;
        RecordingHost host;
        const UploadReport report = uploadGallery(login(), m_gallery, host, chosen);

        EXPECT_EQ(report.filesSent, 3);
        EXPECT_EQ(report.filesUnchanged, 0);
        EXPECT_EQ(report.filesRemoved + report.filesNotRemoved, 0);
        EXPECT_EQ(m_server.deleteCount(), deletesBefore);
        EXPECT_TRUE(fs::exists(m_server.root() + "other/important.txt"));
        EXPECT_TRUE(fs::exists(m_server.root() + "top.txt"));
        EXPECT_TRUE(fs::exists(m_server.root() + "web/bilder/Img1.jpg")); // not known: kept
        writeFile(m_gallery + "bilder/Img1.jpg", 1, 'b');
    }
}

// The record says what this gallery sent, not what the server holds now:
// whatever else changed the gallery's folders on the server since is seen,
// and then everything is sent again, so the server shows this gallery. The
// other gallery's files have the sizes of ours, so sizes alone would not tell.
TEST_F(GalleryUploadTest, TheServerNotTheRecordDecidesWhatIsUnchanged)
{
    fs::remove(m_gallery + "bilder/view0.html"); // empty: it can never arrive whole
    const std::string other = m_server.scratch() + "other/";
    const auto publish = [this](const std::string& gallery, RecordingHost& host) {
        return uploadGallery(login(), gallery, host, optionsFor(gallery));
    };
    struct Case {
        const char* reason;
        std::function<void()> between;
        int sentAgain;
    };
    const Case cases[] = {
        {"nothing happened in between: nothing is sent", [] {}, 0},
        {"another gallery was published to the same place",
         [&] {
             RecordingHost host;
             ASSERT_EQ(publish(other, host).filesSent, 4);
         },
         4},
        {"a publish of another gallery broke off after its first file",
         [&] {
             RecordingHost host;
             host.onProgress = [&](int percent) {
                 if (percent == 100)
                     m_server.stop();
             };
             (void)publish(other, host);
             ASSERT_TRUE(m_server.restart());
         },
         4},
        {"a copy of this save folder published a change",
         [&] {
             fs::remove_all(other);
             fs::copy(m_gallery, other, fs::copy_options::recursive);
             writeFile(other + "html/vorsch0.html", 4096, 'C');
             RecordingHost host;
             ASSERT_EQ(publish(other, host).filesSent, 1);
         },
         4},
        {"someone emptied the server's folder",
         [&] {
             fs::remove_all(m_server.root());
             fs::create_directory(m_server.root());
         },
         4},
        {"someone removed the pictures' folder",
         [&] { fs::remove_all(m_server.root() + "bilder"); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        startOver();
        fs::remove_all(other);
        fs::create_directories(other + "bilder");
        fs::create_directories(other + "html");
        writeFile(other + "bilder/img0.jpg", 5000, 'A');
        writeFile(other + "bilder/Img1.jpg", 1, 'B');
        writeFile(other + "bilder/imgklein0.jpg", 2048, 'C');
        writeFile(other + "html/vorsch0.html", 4096, 'F');
        RecordingHost first;
        ASSERT_EQ(publish(m_gallery, first).filesSent, 4);

        c.between();
        RecordingHost again;
        const UploadReport report = publish(m_gallery, again);

        EXPECT_EQ(report.filesSent, c.sentAgain);
        EXPECT_EQ(report.filesUnchanged, 4 - c.sentAgain);
        EXPECT_EQ(report.filesFailed, 0);
        EXPECT_EQ(galleryOnServer(m_server.root()), publishedTree(m_gallery));
    }
}

} // namespace
} // namespace pf::publish
