// Uploads to peers that are not, or no longer, proper FTP servers: a peer
// written here in a few lines of Python plays each part and writes down
// every line it received, so the test can count what was (not) sent.

#include "publish/GalleryUpload.h"

#include "common/Reasons.h"
#include "tests/support/FileText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace pf::publish {
namespace {

namespace fs = std::filesystem;

// The peer: "ssh" and "garbage" greet with something that is no FTP reply;
// "silent" and "drop" act as a server until a file is to be stored, then
// never answer or close the connection; "nopassive" refuses EPSV and PASV;
// "full" opens a passive data connection and answers every STOR with 552;
// "notls" refuses AUTH TLS. "stall:VERB" is a whole server (passive data
// connections, STOR, SIZE, RNFR/RNTO, DELE, RETR) that stops answering at
// VERB and is never heard of again on that connection: "stall:greeting"
// greets no one, "stall:AUTH" says yes to TLS and then never shakes hands,
// "stall:DATA" stops reading a file's bytes after a few, and "stall:226"
// reads them all but never confirms the store; it has no file to RETR. Every connection and every
// line received goes to the log, one line each.
const char* const kPeerScript = R"PY(
import socket, sys, threading
mode, port_file, log_file = sys.argv[1:4]
stall = mode[len("stall:"):] if mode.startswith("stall:") else None
log_lock = threading.Lock()
def log(text):
    with log_lock, open(log_file, "a") as out:
        out.write(text + "\n")
def hold():
    threading.Event().wait(120)  # until the test ends the peer
def serve(connection):
    connection.settimeout(120)
    reader = connection.makefile("rb")
    def reply(text):
        connection.sendall((text + "\r\n").encode())
    log("CONNECT")
    if mode == "ssh":
        connection.sendall(b"SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n")
    elif mode == "garbage":
        connection.sendall(b"hello there\r\n")
    elif stall == "greeting":
        hold()
        return
    else:
        reply("220 almost a server")
    data = {"thread": None, "received": 0}
    def open_passive():
        listener = socket.socket()
        if stall == "DATA":
            listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)
        def run():
            channel, _ = listener.accept()
            while True:
                chunk = channel.recv(4096)
                if not chunk:
                    break
                data["received"] += len(chunk)
                if stall == "DATA" and data["received"] >= 8192:
                    hold()
            channel.close()
        data["received"] = 0
        data["thread"] = threading.Thread(target=run, daemon=True)
        data["thread"].start()
        return listener.getsockname()[1]
    try:
        for raw in reader:
            line = raw.decode("latin-1").rstrip("\r\n")
            log(line)
            if mode in ("ssh", "garbage"):
                continue
            word = line.split(" ")[0].upper()
            if word == stall:
                if word == "AUTH":
                    reply("234 go ahead")
                hold()
                break
            if word == "USER": reply("331 password please")
            elif word == "PASS": reply("230 logged in")
            elif word == "PWD": reply('257 "/" is the folder')
            elif word == "MKD": reply('257 "made"')
            elif word == "CWD": reply("250 entered")
            elif word in ("TYPE", "EPRT", "PORT"): reply("200 fine")
            elif word == "AUTH": reply("500 no such command")
            elif word == "EPSV" and stall:
                reply("229 Entering Extended Passive Mode (|||%d|)" % open_passive())
            elif word == "EPSV" and mode == "full":
                data = socket.socket()
                data.bind(("127.0.0.1", 0))
                data.listen(1)
                threading.Thread(target=lambda: data.accept(), daemon=True).start()
                reply("229 Entering Extended Passive Mode (|||%d|)" % data.getsockname()[1])
            elif word == "STOR" and mode == "full":
                reply("552 Requested file action aborted. Exceeded storage allocation.")
            elif word == "STOR" and stall:
                reply("150 go ahead")
                data["thread"].join()
                if stall == "226":
                    hold()
                    break
                reply("226 stored")
            elif word == "RETR" and stall: reply("550 not there")
            elif word == "SIZE" and stall: reply("213 %d" % data["received"])
            elif word == "RNFR" and stall: reply("350 go on")
            elif word == "RNTO" and stall: reply("250 renamed")
            elif word == "DELE" and stall: reply("250 deleted")
            elif word == "QUIT":
                reply("221 bye")
                break
            elif word == "STOR":
                if mode == "drop":
                    break
                threading.Event().wait(30)  # "silent": the reply never comes
                break
            else: reply("502 not here")
    except OSError:
        pass
    connection.close()
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(8)
with open(port_file + ".tmp", "w") as out:
    out.write(str(listener.getsockname()[1]))
import os
os.replace(port_file + ".tmp", port_file)
listener.settimeout(120)
while True:
    connection, _ = listener.accept()
    threading.Thread(target=serve, args=(connection,), daemon=True).start()
)PY";

class HostilePeer {
public:
    explicit HostilePeer(const std::string& mode)
    {
        std::string pattern = (fs::temp_directory_path() / "pf-peer-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return;
        m_folder = pattern + "/";
        std::ofstream(m_folder + "peer.py") << kPeerScript;
        const std::string script = m_folder + "peer.py";
        const std::string portFile = m_folder + "port";
        const std::string logFile = m_folder + "log";
        const char* argv[] = {"/usr/bin/python3", script.c_str(),  mode.c_str(),
                              portFile.c_str(),   logFile.c_str(), nullptr};
        if (posix_spawn(&m_pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv),
                        environ) != 0) {
            m_pid = -1;
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (const std::string port = pf::testing::readFileText(portFile); !port.empty()) {
                m_port = std::atoi(port.c_str());
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~HostilePeer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
        std::error_code ignored;
        if (!m_folder.empty())
            fs::remove_all(m_folder, ignored);
    }
    HostilePeer(const HostilePeer&) = delete;
    HostilePeer& operator=(const HostilePeer&) = delete;

    bool started() const { return m_port > 0; }
    std::string hostText() const { return "127.0.0.1:" + std::to_string(m_port); }
    // How many received lines (or connections: "CONNECT") begin with word.
    int count(const std::string& word) const
    {
        std::istringstream log(pf::testing::readFileText(m_folder + "log"));
        int found = 0;
        for (std::string line; std::getline(log, line);)
            found += line.starts_with(word) ? 1 : 0;
        return found;
    }

private:
    std::string m_folder;
    pid_t m_pid = -1;
    int m_port = 0;
};

struct QuietHost : UploadHost {
    std::vector<std::string> messages;
    void showMessage(std::string_view caption, std::string_view text) override
    {
        messages.push_back(std::string(caption) + " " + std::string(text));
    }
    void showUploadProgress() override {}
    void setStatusText(std::string_view) override {}
    void hideUploadControls() override {}
    void setProgress(int) override {}
    void keepAlive() override {}
};

// Short, so a step without an answer costs the test little.
constexpr std::chrono::seconds kTimeLimit{2};

class HostilePeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "pf-gallery-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        m_gallery = pattern + "/";
        fs::create_directories(m_gallery + "bilder");
        fs::create_directories(m_gallery + "html");
        for (const char* name : {"bilder/img0.jpg", "bilder/img1.jpg", "bilder/img2.jpg",
                                 "html/vorsch0.html", "html/vorsch1.html"}) {
            std::ofstream(m_gallery + name) << "some bytes";
            m_files.push_back(name);
        }
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_gallery, ignored);
    }
    UploadOptions options() const
    {
        UploadOptions chosen;
        chosen.timeLimit = kTimeLimit;
        chosen.files = m_files;
        return chosen;
    }

    std::string m_gallery;
    std::vector<std::string> m_files;
};

TEST_F(HostilePeerTest, APeerThatIsNoFtpServerIsAFailedLogin)
{
    for (const char* mode : {"ssh", "garbage"}) {
        SCOPED_TRACE(mode);
        HostilePeer peer(mode);
        ASSERT_TRUE(peer.started());
        QuietHost host;

        const UploadReport report = uploadGallery(
            {peer.hostText(), "nutzer", "geheim", ConnectionKind::Ftp}, m_gallery, host, options());

        EXPECT_FALSE(report.connected);
        EXPECT_EQ(host.messages, (std::vector<std::string>{
                                     "Meldung: Die Dateien werden jetzt Hochgeladen!",
                                     "Fehler Die Dateien können nicht hochgeladen werden!\r" +
                                         reasonText(Reason::NotAnFtpServer, {peer.hostText()})}));
        // The call ended on the greeting: no password went to the peer.
        EXPECT_EQ(peer.count("CONNECT"), 1);
        EXPECT_EQ(peer.count("PASS"), 0);
    }
}

TEST_F(HostilePeerTest, AConnectionLostTwiceGivesUpTheRest)
{
    for (const char* mode : {"silent", "drop"}) {
        SCOPED_TRACE(mode);
        HostilePeer peer(mode);
        ASSERT_TRUE(peer.started());
        QuietHost host;

        // The peer takes EPRT and PORT but offers no passive mode.
        ConnectionSettings login{peer.hostText(), "nutzer", "geheim", ConnectionKind::Ftp};
        login.activeMode = true;
        const UploadReport report = uploadGallery(login, m_gallery, host, options());

        EXPECT_TRUE(report.connected);
        EXPECT_TRUE(report.connectionLost);
        EXPECT_EQ(report.filesSent, 0);
        EXPECT_EQ(report.filesFailed, 5);
        // The first file on the first connection, then one more on a new
        // connection; the other three are not tried.
        EXPECT_EQ(peer.count("STOR"), 2);
    }
}

// Passive mode is the default; a server that refuses both EPSV and PASV gets
// no silent switch to active mode (which fails behind most routers): every
// file fails and the message says why, and names active mode.
TEST_F(HostilePeerTest, AServerRefusingPassiveModeIsToldApart)
{
    HostilePeer peer("nopassive");
    ASSERT_TRUE(peer.started());
    QuietHost host;
    const UploadReport report = uploadGallery(
        {peer.hostText(), "nutzer", "geheim", ConnectionKind::Ftp}, m_gallery, host, options());
    EXPECT_TRUE(report.connected);
    EXPECT_EQ(report.filesSent, 0);
    EXPECT_EQ(report.failure.cause, FailureCause::PassiveRefused);
    EXPECT_EQ(failureText(report.failure), reasonText(Reason::PassiveModeRefused));
    EXPECT_GE(peer.count("EPSV"), 1);
    EXPECT_GE(peer.count("PASV"), 1);
    EXPECT_EQ(peer.count("EPRT") + peer.count("PORT"), 0);
}

TEST_F(HostilePeerTest, AFullDiskIsNamed)
{
    HostilePeer peer("full");
    ASSERT_TRUE(peer.started());
    QuietHost host;
    const UploadReport report = uploadGallery(
        {peer.hostText(), "nutzer", "geheim", ConnectionKind::Ftp}, m_gallery, host, options());
    EXPECT_EQ(report.filesSent, 0);
    EXPECT_EQ(report.failure.cause, FailureCause::DiskFull);
    EXPECT_EQ(failureText(report.failure), reasonText(Reason::ServerDiskFull, {552}));
}

// ftps to a server without TLS: after the refused AUTH TLS nothing more is
// sent, the user name and the password least of all.
TEST_F(HostilePeerTest, FtpsSendsNoLoginToAServerWithoutTls)
{
    HostilePeer peer("notls");
    ASSERT_TRUE(peer.started());
    QuietHost host;
    const UploadReport report = uploadGallery(
        {peer.hostText(), "nutzer", "geheim", ConnectionKind::Ftps}, m_gallery, host, options());
    EXPECT_FALSE(report.connected);
    EXPECT_EQ(report.failure.cause, FailureCause::NoTls);
    EXPECT_EQ(peer.count("AUTH TLS"), 1);
    EXPECT_EQ(peer.count("USER"), 0);
    EXPECT_EQ(peer.count("PASS"), 0);
}

// Every step of a call has the time limit: a peer that stops answering at
// any command, in the TLS or SSH handshake, or in the middle of a file's
// bytes ends the call with the step that got no answer, named in the words
// the user reads, and nothing that should follow that step is sent.
TEST_F(HostilePeerTest, EveryStepThatGetsNoAnswerEndsTheCallAndIsNamed)
{
    // Larger than what the socket buffers on both sides take in before the
    // peer's window closes.
    const std::string large = m_gallery + "gross.jpg";
    pf::testing::writeFileText(large, std::string(8 << 20, 'x'));
    const std::string small = m_gallery + "bilder/img0.jpg";
    struct Case {
        const char* why;
        const char* mode;
        ConnectionKind kind;
        FtpOperation operation;
        std::string name1;
        std::string name2;
        FtpResult result;
        ServerStep step;
        Reason words;
        std::string named;   // what the words name: a file, a folder, "TLS" or "SSH"
        const char* notSent; // what must not have followed; "" for nothing to check
    };
    const Case cases[] = {
        {"no greeting", "stall:greeting", ConnectionKind::Ftp, FtpOperation::CreateFolder, "html",
         "", kFtpNoConnection, ServerStep::Connecting, Reason::StepConnecting, "", "USER"},
        {"TLS accepted, but no handshake: nothing of the login goes out", "stall:AUTH",
         ConnectionKind::Ftps, FtpOperation::CreateFolder, "html", "", kFtpNoConnection,
         ServerStep::Handshake, Reason::StepHandshake, "TLS", "USER"},
        {"an SSH server that never shows its key", "stall:greeting", ConnectionKind::Sftp,
         FtpOperation::CreateFolder, "html", "", kFtpNoConnection, ServerStep::Handshake,
         Reason::StepHandshake, "SSH", ""},
        {"the user name", "stall:USER", ConnectionKind::Ftp, FtpOperation::CreateFolder, "html", "",
         kFtpNoConnection, ServerStep::Login, Reason::StepLogin, "", "PASS"},
        {"the password", "stall:PASS", ConnectionKind::Ftp, FtpOperation::CreateFolder, "html", "",
         kFtpNoConnection, ServerStep::Login, Reason::StepLogin, "", "MKD"},
        {"a folder made", "stall:MKD", ConnectionKind::Ftp, FtpOperation::CreateFolder, "html", "",
         kFtpFailed, ServerStep::MakeFolder, Reason::StepMakeFolder, "html", ""},
        {"a file deleted", "stall:DELE", ConnectionKind::Ftp, FtpOperation::DeleteFile,
         "html/alt.html", "", kFtpFailed, ServerStep::DeleteFile, Reason::StepDeleteFile,
         "html/alt.html", ""},
        {"the passive data connection", "stall:EPSV", ConnectionKind::Ftp,
         FtpOperation::UploadWithProgress, small, "bilder/img0.jpg", kFtpFailed,
         ServerStep::DataConnection, Reason::StepDataConnection, "", "STOR"},
        {"a file's bytes stop being taken", "stall:DATA", ConnectionKind::Ftp,
         FtpOperation::UploadWithProgress, large, "bilder/gross.jpg", kFtpFailed,
         ServerStep::Sending, Reason::StepSending, "bilder/gross.jpg", "SIZE"},
        {"the bytes arrive, the store is never confirmed", "stall:226", ConnectionKind::Ftp,
         FtpOperation::UploadWithProgress, small, "bilder/img0.jpg", kFtpFailed,
         ServerStep::Sending, Reason::StepSending, "bilder/img0.jpg", "SIZE"},
        {"the size check", "stall:SIZE", ConnectionKind::Ftp, FtpOperation::UploadWithProgress,
         small, "bilder/img0.jpg", kFtpFailed, ServerStep::CheckingSize, Reason::StepCheckingSize,
         "bilder/img0.jpg", "RNFR"},
        {"the rename into place", "stall:RNFR", ConnectionKind::Ftp,
         FtpOperation::UploadWithProgress, small, "bilder/img0.jpg", kFtpFailed,
         ServerStep::Renaming, Reason::StepRenaming, "bilder/img0.jpg", "RNTO"},
        {"the rename's second half: the old file is not deleted to make room", "stall:RNTO",
         ConnectionKind::Ftp, FtpOperation::UploadWithProgress, small, "bilder/img0.jpg",
         kFtpFailed, ServerStep::Renaming, Reason::StepRenaming, "bilder/img0.jpg", "DELE"},
        {"reading the upload's mark", "stall:RETR", ConnectionKind::Ftp, FtpOperation::ReadText, "",
         ".pictureforge", kFtpFailed, ServerStep::Reading, Reason::StepReading, ".pictureforge",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        HostilePeer peer(c.mode);
        ASSERT_TRUE(peer.started());
        FtpSession session(kTimeLimit);
        FtpSession::Request request;
        request.kind = c.kind;
        request.host = peer.hostText();
        request.user = "nutzer";
        request.password = "geheim";
        request.operation = c.operation;
        request.name1 = c.name1;
        request.name2 = c.name2;
        std::string received;
        request.received = &received;

        EXPECT_EQ(session.run(request), c.result);
        const TransferFailure& failure = session.lastFailure();
        EXPECT_EQ(failure.cause, FailureCause::NoAnswer);
        EXPECT_EQ(failure.step, c.step);
        EXPECT_EQ(failureText(failure), reasonText(Reason::ServerStoppedAnswering,
                                                   {peer.hostText(), reasonText(c.words, {c.named}),
                                                    kTimeLimit.count()}));
        EXPECT_TRUE(session.lostConnection());
        if (*c.notSent) {
            EXPECT_EQ(peer.count(c.notSent), 0);
        }
    }
}

// The user's cancel ends a call at once, even one whose server has stopped
// answering (the time limit here is far away): the file is not renamed into
// place, and the call says it was cancelled, not that the server failed.
TEST_F(HostilePeerTest, ACancelEndsAStalledCallAtOnce)
{
    struct CancellingProgress : TransferProgress {
        const HostilePeer* peer = nullptr;
        void setProgress(int) override {}
        void keepAlive() override {}
        // Once the file's bytes are on their way.
        bool transferCancelled() override { return peer->count("STOR") > 0; }
    } progress;
    HostilePeer peer("stall:226");
    ASSERT_TRUE(peer.started());
    progress.peer = &peer;
    FtpSession session(std::chrono::seconds(60));
    FtpSession::Request request;
    request.kind = ConnectionKind::Ftp;
    request.host = peer.hostText();
    request.user = "nutzer";
    request.password = "geheim";
    request.operation = FtpOperation::UploadWithProgress;
    request.name1 = m_gallery + "bilder/img0.jpg";
    request.name2 = "bilder/img0.jpg";
    request.progress = &progress;

    EXPECT_EQ(session.run(request), kFtpFailed);
    EXPECT_EQ(session.lastFailure().cause, FailureCause::Cancelled);
    EXPECT_EQ(failureText(session.lastFailure()), reasonText(Reason::UploadCancelled));
    EXPECT_FALSE(session.lostConnection());
    EXPECT_EQ(peer.count("RNFR"), 0);
}

} // namespace
} // namespace pf::publish
