// Real servers in trouble, on loopback: a step that never gets its answer
// (OpenSSH's SFTP server held at one request, vsftpd or sshd frozen in the
// middle of a file), the user's cancel, leftovers of uploads that broke off,
// and a server whose only host key libssh2 cannot check. Like the other
// tests of real encrypted servers they need root (a user made for the test)
// and the packages vsftpd and openssh-server, and skip without them.

#include "publish/GalleryUpload.h"

#include "common/Reasons.h"
#include "publish/ServerMark.h"
#include "tests/support/FileText.h"
#include "tests/support/FtpTestServer.h"
#include "tests/support/SecureServers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace pf::publish {
namespace {

namespace fs = std::filesystem;
using testing::LocalUser;
using testing::SshdServer;
using testing::TestCertificate;
using testing::VsftpdServer;

// An SFTP server for sshd that passes every request on to OpenSSH's
// sftp-server but one: the n-th request of a kind (its SFTP packet type:
// 3 open, 4 close, 6 write, 13 remove, 14 mkdir, 17 stat, 18 rename) is
// taken and never passed on, and neither is anything after it, as a server
// that stopped answering. Which one is read from the file named by its
// argument when a session starts ("18 2": the second rename; empty: none).
const char* const kHoldingSftpServer = R"PY(
import os, struct, subprocess, sys, threading
held = open(sys.argv[1]).read().split()
kind = int(held[0]) if held else -1
nth = int(held[1]) if len(held) > 1 else 1
server = subprocess.Popen(["/usr/lib/openssh/sftp-server"], stdin=subprocess.PIPE,
                          stdout=subprocess.PIPE)
def answers():
    while True:
        data = os.read(server.stdout.fileno(), 65536)
        if not data:
            break
        os.write(1, data)
threading.Thread(target=answers, daemon=True).start()
incoming = sys.stdin.buffer
def take(count):
    data = b""
    while len(data) < count:
        chunk = incoming.read(count - len(data))
        if not chunk:
            sys.exit(0)
        data += chunk
    return data
seen = 0
held = False
while True:
    head = take(4)
    body = take(struct.unpack(">I", head)[0])
    if not held and body[0] == kind:
        seen += 1
        held = seen == nth
    if held:
        continue
    server.stdin.write(head + body)
    server.stdin.flush()
)PY";

constexpr int kOpen = 3;
constexpr int kClose = 4;
constexpr int kWrite = 6;
constexpr int kRemove = 13;
constexpr int kMakeFolder = 14;
constexpr int kStat = 17;
constexpr int kRename = 18;

// Short, so a step without an answer costs the test little; long enough
// that a server's greeting or a login with PAM on a busy machine (other
// builds and tests beside this one) is not taken for one. Tests where no
// step is meant to go unanswered wait as long as the other tests of real
// servers do.
constexpr std::chrono::seconds kTimeLimit{3};
constexpr std::chrono::seconds kPatientTimeLimit{10};

// What the upload shows, and a cancel the test decides on.
struct TroubledHost : UploadHost {
    std::vector<std::string> messages;
    std::string status;
    int percent = 0;
    std::function<void(const std::string& status, int percent)> onProgress;
    std::function<bool(const std::string& status, int percent)> cancelWhen;

    void showMessage(std::string_view caption, std::string_view text) override
    {
        messages.push_back(std::string(caption) + " " + std::string(text));
    }
    void showUploadProgress() override {}
    void setStatusText(std::string_view text) override
    {
        status = std::string(text);
        percent = 0;
    }
    void hideUploadControls() override {}
    void setProgress(int value) override
    {
        percent = value;
        if (onProgress)
            onProgress(status, percent);
    }
    void keepAlive() override {}
    bool transferCancelled() override { return cancelWhen && cancelWhen(status, percent); }
};

const std::string kWelcome = "Meldung: Die Dateien werden jetzt Hochgeladen!";

// Whether a name on the server is one of the upload's own temporary ones.
bool isOwnLeftover(const std::string& name)
{
    return name.ends_with(".pf-upload") || name.ends_with(".pf-alt");
}

// How the files on a server differ from those expected: one line a file
// ("html/a.html: missing", ": not expected", ": another content"), so a
// failure reads short.
std::vector<std::string> differences(const std::map<std::string, std::string>& onServer,
                                     const std::map<std::string, std::string>& expected)
{
    std::vector<std::string> found;
    for (const auto& [name, content] : expected) {
        const auto there = onServer.find(name);
        if (there == onServer.end())
            found.push_back(name + ": missing");
        else if (there->second != content)
            found.push_back(name + ": another content");
    }
    for (const auto& [name, content] : onServer)
        if (!expected.contains(name))
            found.push_back(name + ": not expected");
    return found;
}

class ServerTrouble : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string why = testing::secureServersUnavailable(); !why.empty())
            GTEST_SKIP() << why;
        ASSERT_TRUE(m_user.made()) << "the test user could not be made";
        std::string pattern = (fs::temp_directory_path() / "pf-trouble-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        m_folder = pattern;
        // The servers run as root but read their files only as the user.
        fs::permissions(m_folder,
                        fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        m_gallery = m_folder + "/gallery/";
        fs::create_directories(m_gallery + "bilder");
        fs::create_directories(m_gallery + "html");
        writeGallery('a');
    }
    void TearDown() override
    {
        std::error_code ignored;
        if (!m_folder.empty())
            fs::remove_all(m_folder, ignored);
    }

    void writeGallery(char fill, std::size_t firstPictureSize = 30000)
    {
        pf::testing::writeFileText(m_gallery + "bilder/img0.jpg",
                                   std::string(firstPictureSize, fill));
        pf::testing::writeFileText(m_gallery + "bilder/img1.jpg",
                                   std::string(7000, static_cast<char>(fill + 1)));
        for (const char* page : {"html/vorsch0.html", "html/view0.html"})
            pf::testing::writeFileText(m_gallery + page, std::string(20000, fill));
    }

    UploadOptions options() const
    {
        UploadOptions chosen;
        chosen.timeLimit = kTimeLimit;
        chosen.files = {"bilder/img0.jpg", "bilder/img1.jpg", "html/vorsch0.html",
                        "html/view0.html"};
        return chosen;
    }

    ConnectionSettings login(ConnectionKind kind, const std::string& hostText) const
    {
        return {hostText, m_user.name(), m_user.password(), kind};
    }

    // An sshd whose SFTP server holds what m_folder/hold-at names.
    SshdServer holdingSshd() const
    {
        pf::testing::writeFileText(m_folder + "/holding.py", kHoldingSftpServer);
        holdAt(0, 0);
        testing::SshdOptions chosen;
        chosen.sftpServer = "/usr/bin/python3 " + m_folder + "/holding.py " + m_folder + "/hold-at";
        return SshdServer(m_folder + "/", chosen);
    }
    void holdAt(int kind, int nth) const
    {
        pf::testing::writeFileText(m_folder + "/hold-at",
                                   kind == 0 ? ""
                                             : std::to_string(kind) + " " + std::to_string(nth));
    }

    // The files below root's "bilder" and "html": the gallery's (without
    // the upload's mark) and, apart, everything else.
    std::map<std::string, std::string> onServer(const std::string& root) const
    {
        std::map<std::string, std::string> tree;
        for (const char* sub : {"bilder", "html"}) {
            if (!fs::exists(root + sub))
                continue;
            for (const auto& entry : fs::directory_iterator(root + sub)) {
                const std::string name = std::string(sub) + "/" + entry.path().filename().string();
                if (name != kServerMarkName)
                    tree[name] = pf::testing::readFileText(entry.path());
            }
        }
        return tree;
    }
    std::map<std::string, std::string> atHome() const
    {
        std::map<std::string, std::string> tree;
        for (const std::string& name : options().files)
            tree[name] = pf::testing::readFileText(m_gallery + name);
        return tree;
    }
    void emptyHome() const
    {
        for (const auto& entry : fs::directory_iterator(m_user.home()))
            if (entry.path().filename() != ".ssh")
                fs::remove_all(entry.path());
    }
    // A file in the user's home, owned by the user, as an earlier upload of
    // theirs would have left it.
    void leaveInHome(const std::string& name, const std::string& content, fs::perms mode) const
    {
        const std::string path = m_user.home() + name;
        const std::string folder = fs::path(path).parent_path().string();
        fs::create_directories(folder);
        pf::testing::writeFileText(path, content);
        const passwd* account = ::getpwnam(m_user.name().c_str());
        ASSERT_NE(account, nullptr);
        for (const std::string& owned : {folder, path})
            EXPECT_EQ(::chown(owned.c_str(), account->pw_uid, account->pw_gid), 0);
        fs::permissions(path, mode);
    }

    LocalUser m_user;
    std::string m_folder;
    std::string m_gallery;
};

// Every SFTP request has the time limit: the file's opening, its bytes, its
// close, the size check, the renames and the removal of the old file, a
// folder made and a file deleted. The call ends with the step that got no
// answer, and a file whose rename into place was not answered leaves no
// part of itself under its own name.
TEST_F(ServerTrouble, EverySftpRequestWithoutAnAnswerEndsTheCall)
{
    SshdServer sshd = holdingSshd();
    ASSERT_TRUE(sshd.started()) << pf::testing::readFileText(sshd.logFile());
    const std::string local = m_gallery + "bilder/img0.jpg";
    const std::string sent = pf::testing::readFileText(local);
    struct Case {
        const char* why;
        int kind;
        int nth;
        FtpOperation operation;
        std::string name; // the remote name: file sent, folder made, file deleted
        bool oldFileThere;
        ServerStep step;
        // After the call: the content under the name ("" for no file).
        std::string left;
    };
    const Case cases[] = {
        {"opening the file", kOpen, 1, FtpOperation::UploadWithProgress, "bilder/img0.jpg", false,
         ServerStep::Sending, ""},
        {"its bytes", kWrite, 1, FtpOperation::UploadWithProgress, "bilder/img0.jpg", false,
         ServerStep::Sending, ""},
        {"closing it", kClose, 1, FtpOperation::UploadWithProgress, "bilder/img0.jpg", true,
         ServerStep::Sending, "alt"},
        {"the size check", kStat, 1, FtpOperation::UploadWithProgress, "bilder/img0.jpg", true,
         ServerStep::CheckingSize, "alt"},
        {"moving the old file aside", kRename, 1, FtpOperation::UploadWithProgress,
         "bilder/img0.jpg", true, ServerStep::Renaming, "alt"},
        {"the rename into place", kRename, 2, FtpOperation::UploadWithProgress, "bilder/img0.jpg",
         true, ServerStep::Renaming, ""},
        {"removing the old file after the renames", kRemove, 1, FtpOperation::UploadWithProgress,
         "bilder/img0.jpg", true, ServerStep::Renaming, sent},
        {"a folder made", kMakeFolder, 1, FtpOperation::CreateFolder, "bilder", false,
         ServerStep::MakeFolder, ""},
        {"a file deleted", kRemove, 1, FtpOperation::DeleteFile, "bilder/img0.jpg", true,
         ServerStep::DeleteFile, "alt"},
    };
    PeerTrust trust;
    trust.accepted = {sshd.fingerprint()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        emptyHome();
        if (c.oldFileThere)
            leaveInHome(c.name, "alt", fs::perms::owner_read | fs::perms::owner_write);
        else if (c.operation != FtpOperation::CreateFolder)
            leaveInHome("bilder/.keep", "", fs::perms::owner_read | fs::perms::owner_write);
        holdAt(c.kind, c.nth);
        FtpSession session(kTimeLimit);
        FtpSession::Request request;
        request.kind = ConnectionKind::Sftp;
        request.host = sshd.hostText();
        request.user = m_user.name();
        request.password = m_user.password();
        request.trust = &trust;
        request.operation = c.operation;
        if (c.operation == FtpOperation::UploadWithProgress) {
            request.name1 = local;
            request.name2 = c.name;
        } else {
            request.name1 = c.name;
        }

        EXPECT_EQ(session.run(request), kFtpFailed);
        const TransferFailure& failure = session.lastFailure();
        EXPECT_EQ(failure.cause, FailureCause::NoAnswer);
        EXPECT_EQ(failure.step, c.step);
        EXPECT_EQ(failure.name, c.name);
        EXPECT_TRUE(session.lostConnection());
        const std::string path = m_user.home() + c.name;
        if (c.operation == FtpOperation::CreateFolder)
            continue;
        EXPECT_EQ(fs::is_regular_file(path) ? pf::testing::readFileText(path) : "", c.left);
    }
}

// A server that freezes in the middle of a file (its processes stopped, the
// kernel still taking bytes until the buffers are full) ends the transfer
// within the time limit, on FTPS as on SFTP, and nothing of the file takes
// its name.
TEST_F(ServerTrouble, AServerFrozenInTheMiddleOfAFileEndsItsTransfer)
{
    const TestCertificate certificate =
        testing::makeSelfSignedCertificate(m_folder, "server", "galerie.test");
    // Larger than the socket buffers on both sides hold.
    const std::string large = m_folder + "/gross.jpg";
    pf::testing::writeFileText(large, std::string(16 << 20, 'x'));
    for (const ConnectionKind kind : {ConnectionKind::Ftps, ConnectionKind::Sftp}) {
        SCOPED_TRACE(std::string(connectionKindName(kind)));
        emptyHome();
        std::optional<VsftpdServer> vsftpd;
        std::optional<SshdServer> sshd;
        if (kind == ConnectionKind::Ftps)
            vsftpd.emplace(m_user, &certificate, m_folder);
        else
            sshd.emplace(m_folder + "/");
        ASSERT_TRUE(vsftpd ? vsftpd->started() : sshd->started());
        PeerTrust trust;
        trust.accepted = {certificate.fingerprint, sshd ? sshd->fingerprint() : std::string()};
        struct FreezingProgress : TransferProgress {
            std::function<void()> freeze;
            bool frozen = false;
            void setProgress(int percent) override
            {
                if (percent >= 10 && !frozen) {
                    frozen = true;
                    freeze();
                }
            }
            void keepAlive() override {}
        } progress;
        progress.freeze = [&] {
            if (vsftpd)
                vsftpd->freeze();
            else
                sshd->freeze();
        };
        FtpSession session(kTimeLimit);
        FtpSession::Request request;
        request.kind = kind;
        request.host = vsftpd ? vsftpd->hostText() : sshd->hostText();
        request.user = m_user.name();
        request.password = m_user.password();
        request.trust = &trust;
        request.operation = FtpOperation::UploadWithProgress;
        request.name1 = large;
        request.name2 = "gross.jpg";
        request.progress = &progress;

        EXPECT_EQ(session.run(request), kFtpFailed);
        EXPECT_TRUE(progress.frozen);
        const TransferFailure& failure = session.lastFailure();
        EXPECT_EQ(failure.cause, FailureCause::NoAnswer);
        EXPECT_EQ(failure.step, ServerStep::Sending);
        EXPECT_EQ(failureText(failure),
                  reasonText(Reason::ServerStoppedAnswering,
                             {request.host, reasonText(Reason::StepSending, {"gross.jpg"}),
                              kTimeLimit.count()}));
        EXPECT_TRUE(session.lostConnection());
        EXPECT_FALSE(fs::exists(m_user.home() + "gross.jpg"));
    }
}

// The user's cancel stops the file on its way at once, on every kind: it is
// not renamed into place, no other file is sent, the upload says it was
// cancelled (no error to confirm), and the next publish sends everything
// over what the cancelled one left under its temporary name.
TEST_F(ServerTrouble, ACancelStopsTheUploadOnEveryKind)
{
    const TestCertificate certificate =
        testing::makeSelfSignedCertificate(m_folder, "server", "galerie.test");
    VsftpdServer vsftpd(m_user, &certificate, m_folder);
    SshdServer sshd(m_folder + "/");
    testing::FtpTestServer pyftpdlib;
    ASSERT_TRUE(vsftpd.started() && sshd.started() && pyftpdlib.started());
    struct Case {
        ConnectionKind kind;
        ConnectionSettings connection;
        std::string root;
    };
    const Case cases[] = {
        {ConnectionKind::Ftp,
         {pyftpdlib.hostText(), pyftpdlib.user(), pyftpdlib.password(), ConnectionKind::Ftp},
         pyftpdlib.root()},
        {ConnectionKind::Ftps, login(ConnectionKind::Ftps, vsftpd.hostText()), m_user.home()},
        {ConnectionKind::Sftp, login(ConnectionKind::Sftp, sshd.hostText()), m_user.home()},
    };
    UploadOptions chosen = options();
    chosen.timeLimit = 3 * kPatientTimeLimit; // a cancel never waits for it
    chosen.trustedFingerprints = {certificate.fingerprint, sshd.fingerprint()};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(connectionKindName(c.kind)));
        emptyHome();
        TroubledHost host;
        host.cancelWhen = [](const std::string& status, int percent) {
            return status == "Upload :img0.jpg" && percent >= 50;
        };
        const UploadReport report = uploadGallery(c.connection, m_gallery, host, chosen);
        EXPECT_TRUE(report.cancelled);
        EXPECT_EQ(report.failure.cause, FailureCause::Cancelled);
        EXPECT_FALSE(report.connectionLost);
        EXPECT_EQ(report.filesSent, 0);
        EXPECT_EQ(report.filesFailed, 4);
        EXPECT_EQ(host.messages, std::vector<std::string>{kWelcome});
        for (const auto& [name, content] : onServer(c.root))
            EXPECT_TRUE(isOwnLeftover(name)) << name << " is on the server";

        TroubledHost again;
        const UploadReport next = uploadGallery(c.connection, m_gallery, again, chosen);
        EXPECT_EQ(next.filesSent, 4) << failureText(next.failure);
        EXPECT_EQ(differences(onServer(c.root), atHome()), std::vector<std::string>{});
    }
}

// Leftovers of uploads that broke off, under the upload's own temporary
// names, give way to the next upload of the same file on every kind, a full
// upload included: the old file moved aside before SFTP's rename, and
// temporary files the user cannot write. Files of other names, the same
// pattern for a file not sent included, stay as they are.
TEST_F(ServerTrouble, LeftoversOfAnEarlierUploadGiveWayToTheNextOne)
{
    const TestCertificate certificate =
        testing::makeSelfSignedCertificate(m_folder, "server", "galerie.test");
    VsftpdServer vsftpd(m_user, &certificate, m_folder);
    SshdServer sshd(m_folder + "/");
    testing::FtpTestServer pyftpdlib;
    ASSERT_TRUE(vsftpd.started() && sshd.started() && pyftpdlib.started());
    const fs::perms writable = fs::perms::owner_read | fs::perms::owner_write;
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read;
    struct Leftover {
        std::string name;
        fs::perms mode;
    };
    struct Case {
        const char* why;
        ConnectionSettings connection;
        std::string root;
        std::vector<Leftover> leftovers;
    };
    const Case cases[] = {
        {"sftp: the old page aside, a temporary file the user cannot write",
         login(ConnectionKind::Sftp, sshd.hostText()),
         m_user.home(),
         {{"html/.vorsch0.html.pf-alt", writable}, {"html/.view0.html.pf-upload", readOnly}}},
        {"ftps: a temporary file the user cannot write",
         login(ConnectionKind::Ftps, vsftpd.hostText()),
         m_user.home(),
         {{"html/.vorsch0.html.pf-upload", readOnly}, {"bilder/.img1.jpg.pf-upload", writable}}},
        {"ftp: a temporary file",
         {pyftpdlib.hostText(), pyftpdlib.user(), pyftpdlib.password(), ConnectionKind::Ftp},
         pyftpdlib.root(),
         {{"html/.vorsch0.html.pf-upload", writable}}},
    };
    // Not the upload's to remove: the user's own, and a leftover of a file
    // this gallery does not send.
    const std::map<std::string, std::string> others = {
        {"html/notizen.txt", "meine Notizen"},
        {"html/.fremd.html.pf-alt", "eine andere Seite"},
        {"html/.vorsch0.html.pf-alt.bak", "eine Sicherung"},
    };
    UploadOptions chosen = options();
    chosen.timeLimit = kPatientTimeLimit;
    chosen.trustedFingerprints = {certificate.fingerprint, sshd.fingerprint()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        emptyHome();
        writeGallery('a');
        TroubledHost first;
        ASSERT_EQ(uploadGallery(c.connection, m_gallery, first, chosen).filesSent, 4);
        const bool ownHome = c.root == m_user.home();
        for (const Leftover& leftover : c.leftovers) {
            if (ownHome)
                leaveInHome(leftover.name, "Rest", leftover.mode);
            else
                pf::testing::writeFileText(c.root + leftover.name, "Rest");
        }
        for (const auto& [name, content] : others)
            pf::testing::writeFileText(c.root + name, content);

        writeGallery('b');
        UploadOptions full = chosen;
        full.fullUpload = true;
        TroubledHost second;
        const UploadReport report = uploadGallery(c.connection, m_gallery, second, full);
        EXPECT_EQ(report.filesSent, 4) << failureText(report.failure);
        std::map<std::string, std::string> expected = atHome();
        expected.insert(others.begin(), others.end());
        EXPECT_EQ(differences(onServer(c.root), expected), std::vector<std::string>{});
    }
}

// A connection that ends between SFTP's renames (the server stops answering
// the removal of the old file) leaves the old file aside; the next publish
// of that file is not blocked by it. This is what the time limit of the
// steps after a transfer is for: before, such a publish waited without end.
TEST_F(ServerTrouble, AConnectionLostBetweenTheRenamesDoesNotBlockTheNextPublish)
{
    SshdServer sshd = holdingSshd();
    ASSERT_TRUE(sshd.started()) << pf::testing::readFileText(sshd.logFile());
    UploadOptions chosen = options();
    chosen.trustedFingerprints = {sshd.fingerprint()};
    const ConnectionSettings connection = login(ConnectionKind::Sftp, sshd.hostText());
    TroubledHost first;
    ASSERT_EQ(uploadGallery(connection, m_gallery, first, chosen).filesSent, 4);

    writeGallery('b');
    holdAt(kRemove, 1);
    TroubledHost held;
    const UploadReport broken = uploadGallery(connection, m_gallery, held, chosen);
    EXPECT_EQ(broken.filesSent, 0);
    EXPECT_EQ(broken.failure.step, ServerStep::Renaming);
    EXPECT_EQ(failureText(broken.failure),
              reasonText(Reason::ServerStoppedAnswering,
                         {sshd.hostText(), reasonText(Reason::StepRenaming, {"bilder/img0.jpg"}),
                          kTimeLimit.count()}));
    EXPECT_TRUE(fs::exists(m_user.home() + "bilder/.img0.jpg.pf-alt"));

    holdAt(0, 0);
    TroubledHost next;
    const UploadReport report = uploadGallery(connection, m_gallery, next, chosen);
    EXPECT_EQ(report.filesFailed, 0) << failureText(report.failure);
    EXPECT_EQ(differences(onServer(m_user.home()), atHome()), std::vector<std::string>{});
}

// Debian 12's libssh2 (1.10) checks RSA host keys only with SHA-1
// signatures, which OpenSSH no longer offers by default: a server with
// nothing but an RSA key is told as such, with what to do, and not as one
// that speaks no SSH. Where the server offers SHA-1 again, the key is an
// unknown one like any other.
TEST_F(ServerTrouble, AServerWithOnlyAnRsaKeyIsToldWhatIsWrong)
{
    struct Case {
        const char* why;
        std::string moreConfig;
        FailureCause cause;
    };
    const Case cases[] = {
        {"OpenSSH's default: RSA with SHA-2 only", "", FailureCause::HostKeyKindUnsupported},
        {"RSA with SHA-1 allowed again", "HostKeyAlgorithms +ssh-rsa\n",
         FailureCause::HostKeyUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string serverFolder = m_folder + "/" + std::to_string(&c - cases);
        fs::create_directories(serverFolder);
        fs::permissions(serverFolder,
                        fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        testing::SshdOptions rsa;
        rsa.hostKeyType = "rsa";
        rsa.moreConfig = c.moreConfig;
        SshdServer sshd(serverFolder, rsa);
        ASSERT_TRUE(sshd.started()) << pf::testing::readFileText(sshd.logFile());
        UploadOptions patient = options();
        patient.timeLimit = kPatientTimeLimit;
        TroubledHost host;
        const UploadReport report =
            uploadGallery(login(ConnectionKind::Sftp, sshd.hostText()), m_gallery, host, patient);
        EXPECT_FALSE(report.connected);
        EXPECT_EQ(report.failure.cause, c.cause);
        ASSERT_EQ(host.messages.size(), 2u);
        EXPECT_EQ(host.messages[1], "Fehler Die Dateien können nicht hochgeladen werden!\r" +
                                        failureText(report.failure));
        if (c.cause == FailureCause::HostKeyKindUnsupported) {
            EXPECT_EQ(report.failure.offeredHostKeys, "rsa-sha2-512, rsa-sha2-256");
            EXPECT_EQ(failureText(report.failure),
                      reasonText(Reason::HostKeyKindUnsupported,
                                 {sshd.hostText(), "rsa-sha2-512, rsa-sha2-256"}) +
                          ": " + reasonText(Reason::HostKeyRsaNeedsSha1) + ". " +
                          reasonText(Reason::AskForCheckableHostKey));
        }
        // No login was tried.
        EXPECT_EQ(pf::testing::readFileText(sshd.logFile()).find("password"), std::string::npos);
    }
}

} // namespace
} // namespace pf::publish
