/*
 * Runs the FTP client against a local test FTP server started once for the whole suite, plus a
 * host parser check and a silent socket that needs no server. The tests pin down the result codes:
 * -2 when the connection or login fails, -1 when there is nothing local to send, 0 when the server
 * refuses, 1 on success. Uploads are checked byte for byte in the server's root folder and by the
 * percentages they report. An FtpSession shared across calls must log in once and remember its
 * working folder. The server's folders outlive each test, so every test uses names of its own.
 */
#include "publish/FtpClient.h"

#include "tests/publish/FtpCalls.h"
#include "tests/support/FileText.h"
#include "tests/support/FtpTestServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace pf::publish {
namespace {

using testing::ftpCall;
using testing::FtpTestServer;
namespace fs = std::filesystem;

// Bytes that differ from chunk to chunk, so a lost or repeated chunk shows.
std::string patternBytes(std::size_t size)
{
    // i / 2048 is the chunk index, and each chunk's bytes are shifted by 13 more: byte 0 is 0, but
    // byte 2048 is (14336 + 13) & 0xff = 13, so a dropped or repeated chunk leaves bytes out of
    // place.
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 2048 * 13) & 0xff);
    return bytes;
}

// Records each percentage reported and counts keep-alives, which the client sends while it waits.
struct RecordingProgress : TransferProgress {
    std::vector<int> values;
    int keepAlives = 0;
    void setProgress(int percent) override { values.push_back(percent); }
    void keepAlive() override { ++keepAlives; }
};

class FtpClientTest : public ::testing::Test {
protected:
    // One server serves the whole suite: it is made before the first test and deleted after the
    // last, and SetUp fails each test at once if it never started.
    static void SetUpTestSuite() { s_server = new FtpTestServer; }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_server->started()) << "the test FTP server did not start";
    }

    static FtpTestServer& server() { return *s_server; }
    // Both helpers log in with the server's own address and credentials; with a null session each
    // call opens and closes its own connection.
    FtpResult makeFolder(const std::string& folder, const std::string& name,
                         FtpSession* session = nullptr)
    {
        return ftpCall(FtpOperation::CreateFolder, server().hostText(), server().user(),
                       server().password(), folder, name, {}, nullptr, session);
    }
    FtpResult upload(const std::string& local, const std::string& remote,
                     RecordingProgress* progress, const std::string& folder = "",
                     FtpSession* session = nullptr)
    {
        return ftpCall(FtpOperation::UploadWithProgress, server().hostText(), server().user(),
                       server().password(), folder, local, remote, progress, session);
    }

    static FtpTestServer* s_server;
};

FtpTestServer* FtpClientTest::s_server = nullptr;

// Port 21 is the default; a bracketed IPv6 address may carry a port, while a bare ::1 is taken
// whole as the address. Empty, zero, out-of-range or trailing-text ports, an empty name and an
// unclosed bracket are refused.
TEST(FtpHost, NamesAServerAndAPort)
{
    struct Case {
        const char* text;
        bool usable;
        const char* host;
        int port;
    };
    const Case cases[] = {
        {"ftp.example.org", true, "ftp.example.org", 21},
        {"ftp.example.org:2121", true, "ftp.example.org", 2121},
        {"127.0.0.1:65535", true, "127.0.0.1", 65535},
        {"[::1]:2121", true, "::1", 2121},
        {"[::1]", true, "::1", 21},
        {"::1", true, "::1", 21},
        {"", false, "", 0},
        {"host:", false, "", 0},
        {"host:0", false, "", 0},
        {"host:65536", false, "", 0},
        {"host:21x", false, "", 0},
        {":21", false, "", 0},
        {"[::1", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto endpoint = parseFtpHost(c.text, 21);
        ASSERT_EQ(endpoint.has_value(), c.usable);
        if (endpoint) {
            EXPECT_EQ(endpoint->host, c.host);
            EXPECT_EQ(endpoint->port, c.port);
        }
    }
}

// A wrong password and an unknown user both give -2 before anything is sent: no progress is
// reported and neither the folder nor the file appears.
TEST_F(FtpClientTest, RefusedLoginGivesMinusTwoAndSendsNothing)
{
    const std::string local = server().scratch() + "refused.bin";
    pf::testing::writeFileText(local, patternBytes(5000));
    RecordingProgress progress;
    EXPECT_EQ(ftpCall(FtpOperation::CreateFolder, server().hostText(), server().user(), "wrong", "",
                      "refused"),
              -2);
    EXPECT_EQ(ftpCall(FtpOperation::UploadWithProgress, server().hostText(), server().user(),
                      "wrong", "", local, "refused.bin", &progress),
              -2);
    EXPECT_EQ(ftpCall(FtpOperation::UploadWithProgress, server().hostText(), "nobody",
                      server().password(), "", local, "refused.bin", &progress),
              -2);
    EXPECT_TRUE(progress.values.empty());
    EXPECT_FALSE(std::filesystem::exists(server().root() + "refused"));
    EXPECT_FALSE(std::filesystem::exists(server().root() + "refused.bin"));
}

TEST_F(FtpClientTest, NoServerGivesMinusTwo)
{
    // A loopback port nothing listens on, a host text that is no host and a port above 65535 all
    // count as a failed connection.
    const std::string closedPort = "127.0.0.1:" + std::to_string(testing::unusedLoopbackPort());
    for (const std::string& host :
         {closedPort, std::string("no host/with a path"), std::string("127.0.0.1:99999")})
        EXPECT_EQ(ftpCall(FtpOperation::CreateFolder, host, "u", "p", "", "x"), -2) << host;
}

TEST_F(FtpClientTest, SilentServerEndsWithinTheTimeLimit)
{
    // A socket that listens but never accepts: the connection is made by the
    // kernel, and then the server says nothing.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    // Port 0 in the bind lets the kernel pick a free port, and getsockname reads back which one.
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string host = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));

    // The session gives up after one second, and a server that never answers gives the same -2 as
    // no server.
    FtpSession session(std::chrono::seconds(1));
    RecordingProgress progress;
    EXPECT_EQ(ftpCall(FtpOperation::CreateFolder, host, "u", "p", "", "x", "", &progress, &session),
              -2);
    // The window was kept alive while the call waited.
    EXPECT_GT(progress.keepAlives, 0);
    EXPECT_TRUE(progress.values.empty());
    ::close(listener);
}

// Creating a folder that already exists gives 0.
TEST_F(FtpClientTest, MakesAFolderOnceAndRefusesItAfterwards)
{
    EXPECT_EQ(makeFolder("", "made"), 1);
    EXPECT_TRUE(std::filesystem::is_directory(server().root() + "made"));
    EXPECT_EQ(makeFolder("", "made"), 0);

    // Inside a working folder that exists...
    EXPECT_EQ(makeFolder("made", "inner"), 1);
    EXPECT_TRUE(std::filesystem::is_directory(server().root() + "made/inner"));
    // ...and in the login folder when the working folder cannot be entered.
    EXPECT_EQ(makeFolder("does/not/exist", "fallback"), 1);
    // The fallback folder lands in the root, so the client stayed in the login folder after the
    // failed change.
    EXPECT_TRUE(std::filesystem::is_directory(server().root() + "fallback"));
    // A name that would end the command early is not sent.
    EXPECT_EQ(makeFolder("", "evil\r\nDELE x"), 0);
}

// The expected percentages match rounding up k·100/n for n reports: with three, 33.3 becomes 34
// and 66.7 becomes 67. An empty file gives -1 and no reports, yet it must still appear on the
// server.
TEST_F(FtpClientTest, FilesArriveByteForByteWithTheirProgress)
{
    struct Case {
        std::size_t size;
        FtpResult result;
        std::vector<int> progress;
    };
    const Case cases[] = {
        {0, -1, {}},
        {1, 1, {50, 100}},
        {2048, 1, {50, 100}},
        {2049, 1, {50, 100}},
        {4096, 1, {34, 67, 100}},
        {5000, 1, {34, 67, 100}},
        {6144, 1, {25, 50, 75, 100}},
        {300000, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        const std::string name = "file" + std::to_string(c.size) + ".bin";
        const std::string bytes = patternBytes(c.size);
        pf::testing::writeFileText(server().scratch() + name, bytes);
        RecordingProgress progress;
        EXPECT_EQ(upload(server().scratch() + name, name, &progress), c.result);
        ASSERT_TRUE(std::filesystem::exists(server().root() + name)); // the empty one too
        EXPECT_EQ(pf::testing::readFileText(server().root() + name), bytes);
        if (c.size == 300000) {
            // 300000 / 2048 = 146, plus one gives 147 reports; the first, 100 / 147 = 0.68, rounds
            // up to 1.
            ASSERT_EQ(progress.values.size(), 300000u / 2048 + 1);
            EXPECT_EQ(progress.values.front(), 1);
            EXPECT_EQ(progress.values.back(), 100);
        } else {
            EXPECT_EQ(progress.values, c.progress);
        }
        // There are at least as many keep-alives as percentages.
        EXPECT_GE(progress.keepAlives, static_cast<int>(progress.values.size()));
    }
}

TEST_F(FtpClientTest, NothingToSendGivesMinusOne)
{
    std::filesystem::create_directory(server().scratch() + "a-folder");
    RecordingProgress progress;
    // A folder in place of the local file counts as nothing to send, the same -1 as a missing
    // file.
    EXPECT_EQ(upload(server().scratch() + "missing.bin", "missing.bin", &progress), -1);
    EXPECT_EQ(upload(server().scratch() + "a-folder", "a-folder", &progress), -1);
    EXPECT_TRUE(progress.values.empty());
}

TEST_F(FtpClientTest, RefusedRemoteFileStillRunsThePasses)
{
    pf::testing::writeFileText(server().scratch() + "orphan.bin", patternBytes(5000));
    RecordingProgress progress;
    // The server refuses the file because its folder is missing, yet every pass still reports
    // before the call returns 0.
    EXPECT_EQ(upload(server().scratch() + "orphan.bin", "no-such-folder/orphan.bin", &progress), 0);
    EXPECT_EQ(progress.values, (std::vector<int>{34, 67, 100}));
}

TEST_F(FtpClientTest, NamesThatNeedEncodingArriveUnchanged)
{
    ASSERT_EQ(makeFolder("", "odd names"), 1);
    // A space, #, ?, a %20 sequence and a two-byte UTF-8 character must all arrive as the same
    // bytes, neither escaped nor decoded.
    const std::string name = "a b#c?d%20e\xc3\xa4.jpg";
    pf::testing::writeFileText(server().scratch() + "odd.bin", "odd");
    EXPECT_EQ(upload(server().scratch() + "odd.bin", "odd names/" + name, nullptr), 1);
    EXPECT_EQ(pf::testing::readFileText(server().root() + "odd names/" + name), "odd");
}

TEST_F(FtpClientTest, SharedSessionLogsInOnceAndKeepsTheWorkingFolder)
{
    ASSERT_EQ(makeFolder("", "site"), 1);
    pf::testing::writeFileText(server().scratch() + "shared.bin", patternBytes(3000));
    // The server counts logins, so the difference at the end shows how many connections the
    // session opened.
    const int loginsBefore = server().loginCount();

    FtpSession session;
    EXPECT_EQ(makeFolder("site", "sub", &session), 1);
    // The same session sees the folder it just made and gives 0.
    EXPECT_EQ(makeFolder("site", "sub", &session), 0);
    for (int i = 0; i < 3; ++i) {
        RecordingProgress progress;
        EXPECT_EQ(upload(server().scratch() + "shared.bin", "sub/f" + std::to_string(i) + ".bin",
                         &progress, "site", &session),
                  1);
        EXPECT_EQ(progress.values, (std::vector<int>{50, 100}));
    }
    // The login folder again on the same connection, and back.
    EXPECT_EQ(makeFolder("", "top-level", &session), 1);
    EXPECT_EQ(upload(server().scratch() + "shared.bin", "sub/last.bin", nullptr, "site", &session),
              1);
    // A folder that cannot be entered yet means the login folder, until it exists.
    EXPECT_EQ(upload(server().scratch() + "shared.bin", "early.bin", nullptr, "later", &session),
              1);
    // With the folder later not there yet, the file lands in the root; once later exists, the next
    // upload goes into it.
    EXPECT_TRUE(std::filesystem::exists(server().root() + "early.bin"));
    EXPECT_EQ(makeFolder("", "later", &session), 1);
    EXPECT_EQ(upload(server().scratch() + "shared.bin", "late.bin", nullptr, "later", &session), 1);
    EXPECT_TRUE(std::filesystem::exists(server().root() + "later/late.bin"));

    for (const char* name : {"f0.bin", "f1.bin", "f2.bin", "last.bin"})
        EXPECT_EQ(pf::testing::readFileText(server().root() + "site/sub/" + name),
                  patternBytes(3000))
            << name;
    EXPECT_TRUE(std::filesystem::is_directory(server().root() + "top-level"));
    // Ten calls on one session, one login.
    EXPECT_EQ(server().loginCount() - loginsBefore, 1);
}

// The upload's own small file goes both ways on the shared session: what is
// stored reads back unchanged, and a read fails cleanly for a file that is
// missing or larger than such a file can be, and the session goes on.
TEST_F(FtpClientTest, SmallTextsAreStoredAndReadOnTheSharedSession)
{
    // One file a byte over kMaxReadTextBytes and one exactly at it mark both sides of the read
    // limit.
    fs::create_directories(server().root() + "texte");
    pf::testing::writeFileText(server().root() + "texte/gross.txt",
                               std::string(kMaxReadTextBytes + 1, 'g'));
    pf::testing::writeFileText(server().root() + "texte/genau.txt",
                               std::string(kMaxReadTextBytes, 'g'));
    FtpSession session;
    const int loginsBefore = server().loginCount();
    // Every call reads or writes in texte on the same session; ReadText puts what it got into
    // received.
    const auto call = [&](FtpOperation operation, const std::string& name, std::string text,
                          std::string* received) {
        FtpSession::Request request;
        request.kind = ConnectionKind::Ftp;
        request.host = server().hostText();
        request.user = server().user();
        request.password = server().password();
        request.folder = "texte";
        request.name2 = name;
        request.operation = operation;
        request.text = std::move(text);
        request.received = received;
        return session.run(request);
    };
    ASSERT_EQ(call(FtpOperation::StoreText, "marke.txt", "eine Zeile\n", nullptr), kFtpSucceeded);
    EXPECT_EQ(pf::testing::readFileText(server().root() + "texte/marke.txt"), "eine Zeile\n");

    // The last case reads the stored file again to show the session still works after both
    // failures.
    struct Case {
        const char* reason;
        std::string name;
        FtpResult result;
        std::size_t bytes;
    } const cases[] = {
        {"what was stored", "marke.txt", kFtpSucceeded, 11},
        {"a file of the largest size taken", "genau.txt", kFtpSucceeded, kMaxReadTextBytes},
        {"a missing file", "fehlt.txt", kFtpFailed, 0},
        {"a file larger than any of ours", "gross.txt", kFtpFailed, kMaxReadTextBytes},
        {"what was stored, after the failures", "marke.txt", kFtpSucceeded, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // received starts non-empty, so it must be emptied for the missing file, whose limit is 0,
        // and may hold no more than the limit for the oversized one.
        std::string received = "left over";
        EXPECT_EQ(call(FtpOperation::ReadText, c.name, {}, &received), c.result);
        EXPECT_LE(received.size(), c.bytes);
        if (c.result == kFtpSucceeded) {
            EXPECT_EQ(received, pf::testing::readFileText(server().root() + "texte/" + c.name));
        }
    }
    // Cutting the large file off costs its connection: the next call logs in
    // once more. A missing file costs nothing.
    EXPECT_EQ(server().loginCount() - loginsBefore, 2);
}

} // namespace
} // namespace pf::publish
