#include "publish/GalleryUpload.h"

#include "tests/support/FtpTestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace pf::publish {
namespace {

namespace fs = std::filesystem;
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

void writeFile(const std::string& path, std::size_t size, char fill)
{
    std::ofstream out(path, std::ios::binary);
    out << std::string(size, fill);
}

const std::string kWelcome = "message Meldung: Die Dateien werden jetzt Hochgeladen!";
const std::string kFailure = "message Fehler Die Dateien k\xc3\xb6nnen nicht hochgeladen werden!";

class GalleryUploadTest : public ::testing::TestWithParam<bool> {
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

    UploadOptions options() const
    {
        UploadOptions chosen;
        chosen.reuseConnection = GetParam();
        return chosen;
    }
    ConnectionSettings login() const
    {
        return {m_server.hostText(), m_server.user(), m_server.password()};
    }

    FtpTestServer m_server;
    std::string m_gallery;
};

TEST_P(GalleryUploadTest, SendsBilderThenHtmlIntoTheFoldersItMade)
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

    auto local = treeOf(m_gallery);
    local.erase("roh/");
    local.erase("roh/source.jpg");
    local.erase("bilder/sub/");
    local.erase("bilder/sub/not-sent.jpg");
    local.erase(".pictureforge-record");
    EXPECT_EQ(treeOf(m_server.root()), local);
    EXPECT_EQ(m_server.loginCount(), GetParam() ? 1 : 2 + 5);
}

TEST_P(GalleryUploadTest, RefusedLoginShowsTheErrorAndSendsNothing)
{
    RecordingHost host;
    ConnectionSettings wrong = login();
    wrong.password += "x";
    const UploadReport report = uploadGallery(wrong, m_gallery, host, options());
    EXPECT_EQ(host.events, (std::vector<std::string>{kWelcome, "show", kFailure, "hide"}));
    EXPECT_FALSE(report.connected);
    EXPECT_TRUE(treeOf(m_server.root()).empty());
}

TEST_P(GalleryUploadTest, SecondUploadReplacesFilesAndKeepsOlderOnes)
{
    RecordingHost first;
    (void)uploadGallery(login(), m_gallery, first, options());
    writeFile(m_server.root() + "html/older.html", 3, 'o');
    writeFile(m_gallery + "html/vorsch0.html", 10, 'n');

    RecordingHost second;
    const UploadReport report = uploadGallery(login(), m_gallery, second, options());
    EXPECT_TRUE(report.connected); // both folders exist: not an error
    EXPECT_EQ(report.filesSent, 4);
    const auto remote = treeOf(m_server.root());
    EXPECT_EQ(remote.at("html/vorsch0.html"), std::string(10, 'n'));
    EXPECT_EQ(remote.at("html/older.html"), "ooo");
}

TEST_P(GalleryUploadTest, RemoteFolderHoldsBothFoldersAndTheirFiles)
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

TEST_P(GalleryUploadTest, ServerStoppingMidwayFailsTheRestWithoutHanging)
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
    EXPECT_EQ(host.events.back(), "hide");
    EXPECT_EQ(host.events[host.events.size() - 2], "status Upload :vorsch0.html");
}

INSTANTIATE_TEST_SUITE_P(Connection, GalleryUploadTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "OneConnection" : "ConnectionPerCall";
                         });

} // namespace
} // namespace pf::publish
