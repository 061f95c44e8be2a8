// Publishing to real encrypted servers on loopback: vsftpd with TLS required
// (login and data, TLS session reuse required) and OpenSSH's sshd with its
// SFTP server, each started here by process id with a certificate or host key
// of its own and a user made for the test. They need root (the user) and the
// packages vsftpd and openssh-server; without them every test here skips and
// says why.

#include "publish/GalleryUpload.h"

#include "common/Reasons.h"
#include "publish/Fingerprint.h"
#include "publish/ServerMark.h"
#include "publish/TrustedHosts.h"
#include "tests/support/FileText.h"
#include "tests/support/SecureServers.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

namespace pf::publish {
namespace {

namespace fs = std::filesystem;
using testing::LocalUser;
using testing::SshdServer;
using testing::TestCertificate;
using testing::VsftpdServer;

// What the upload shows and asks, in order, with the answers it is given.
struct AnsweringHost : UploadHost {
    // Every message, trust question and question about sending unencrypted, in the order they
    // happen. Messages are stored as caption, one space, then text. Tests compare the whole
    // vector, so an extra or missing prompt shows up as a mismatch.
    std::vector<std::string> events;
    // The questions are kept whole so a test can check the fingerprint, the server, the known
    // fingerprint and the problem text that the upload put into each one.
    std::vector<TrustQuestion> trustQuestions;
    // Answers are taken from the front, one per question. Once the queue is empty, every further
    // question is answered no.
    std::deque<bool> trustAnswers;
    std::deque<bool> unencryptedAnswers;
    // Set by a test that wants to act in the middle of an upload. It receives the last status text
    // and the percent on every setProgress call.
    std::function<void(const std::string& status, int percent)> onProgress;
    // The last text given to setStatusText. setProgress passes it to onProgress, so a callback can
    // tell which file the percent belongs to.
    std::string status;

    void showMessage(std::string_view caption, std::string_view text) override
    {
        // The expected strings such as kWelcome and kCannot are already written in this joined
        // caption-and-text form.
        events.push_back(std::string(caption) + " " + std::string(text));
    }
    // Showing progress, hiding controls and keep-alive have no effect here. Only setProgress
    // reaches the test, through onProgress.
    void showUploadProgress() override {}
    void setStatusText(std::string_view text) override { status = std::string(text); }
    void hideUploadControls() override {}
    void setProgress(int percent) override
    {
        if (onProgress)
            onProgress(status, percent);
    }
    void keepAlive() override {}
    bool askTrust(const TrustQuestion& question) override
    {
        trustQuestions.push_back(question);
        events.push_back("trust? " + question.fingerprint);
        // A missing answer counts as no. A question the case did not plan for therefore refuses
        // instead of uploading, and the case fails on its checks.
        const bool yes = !trustAnswers.empty() && trustAnswers.front();
        if (!trustAnswers.empty())
            trustAnswers.pop_front();
        return yes;
    }
    bool askSendUnencrypted(std::string_view server) override
    {
        events.push_back("unencrypted? " + std::string(server));
        // Same rule as for trust: with no queued answer the upload is told not to send
        // unencrypted.
        const bool yes = !unencryptedAnswers.empty() && unencryptedAnswers.front();
        if (!unencryptedAnswers.empty())
            unencryptedAnswers.pop_front();
        return yes;
    }
};

// The first event of every upload that gets as far as starting. A clean upload leaves this as its
// only event.
const std::string kWelcome = "Meldung: Die Dateien werden jetzt Hochgeladen!";
// The prefix of the last event when an upload fails. The failure text or the reason text follows
// it directly, and the trailing carriage return is part of what is compared.
const std::string kCannot = "Fehler Die Dateien können nicht hochgeladen werden!\r";

class SecureTransport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty text means the servers and packages are available. Any other text becomes the
        // skip reason, before the user or any folder is touched.
        if (const std::string why = testing::secureServersUnavailable(); !why.empty())
            GTEST_SKIP() << why;
        // m_user is built as a member before SetUp runs. This only checks that its making
        // succeeded.
        ASSERT_TRUE(m_user.made()) << "the test user could not be made";
        std::string pattern = (fs::temp_directory_path() / "pf-secure-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer in place and returns null on failure, so after
        // success pattern holds the real folder name.
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        m_folder = pattern;
        // The servers run as root but read their files only as the user.
        fs::permissions(m_folder,
                        fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        // Ends in a slash, so relative names like "bilder/img0.jpg" are appended directly.
        m_gallery = m_folder + "/gallery/";
        fs::create_directories(m_gallery + "bilder");
        fs::create_directories(m_gallery + "html");
        // Version 'a' is there from the start, so tests that never call writeGallery still have
        // four files to send.
        writeGallery('a');
    }
    void TearDown() override
    {
        // The error_code overload keeps a removal failure from throwing out of TearDown.
        std::error_code ignored;
        // m_folder stays empty when SetUp skipped or stopped before mkdtemp succeeded, so nothing
        // is removed then.
        if (!m_folder.empty())
            fs::remove_all(m_folder, ignored);
    }

    // Two pictures and two pages that link them; fill makes each version's
    // content its own.
    void writeGallery(char fill)
    {
        // With fill 'a', img0 is 30000 'a' and img1 is 7000 'b'. With fill 'b', img0 is 30000 'b'
        // and img1 is 7000 'c'. The different lengths keep every file of one version distinct from
        // every file of the other.
        pf::testing::writeFileText(m_gallery + "bilder/img0.jpg", std::string(30000, fill));
        pf::testing::writeFileText(m_gallery + "bilder/img1.jpg",
                                   std::string(7000, static_cast<char>(fill + 1)));
        // Both pages get the same text. Only the fill differs between versions, so a page's
        // content alone tells which version it belongs to.
        for (const char* page : {"html/vorsch0.html", "html/view0.html"})
            pf::testing::writeFileText(m_gallery + page, "<img src=\"../bilder/img0.jpg\"><img "
                                                         "src=\"../bilder/img1.jpg\">" +
                                                             std::string(20000, fill));
    }

    // Every call builds a fresh set: ten seconds per upload, the four gallery files, and trust and
    // known_hosts files inside the temporary folder that emptyServer and TearDown remove.
    UploadOptions options() const
    {
        UploadOptions chosen;
        chosen.timeLimit = std::chrono::seconds(10);
        chosen.files = {"bilder/img0.jpg", "bilder/img1.jpg", "html/vorsch0.html",
                        "html/view0.html"};
        chosen.trustFile = m_folder + "/trusted-hosts";
        chosen.knownHostsFile = m_folder + "/known_hosts";
        return chosen;
    }

    // The test user's name and password for the given kind. Tests change keyFile, password or
    // activeMode on the returned value.
    ConnectionSettings login(ConnectionKind kind, const std::string& hostText) const
    {
        return {hostText, m_user.name(), m_user.password(), kind};
    }

    // The server's copy of the gallery below folder, temporary names and the
    // upload's mark left out.
    std::map<std::string, std::string> onServer(const std::string& folder = "") const
    {
        std::map<std::string, std::string> tree;
        // home() is joined without a separator, and folder must end in a slash as well. For
        // example, "web/galerie/2026/" yields home + "web/galerie/2026/bilder".
        const std::string root = m_user.home() + folder;
        for (const char* sub : {"bilder", "html"}) {
            // A subfolder the server never got is skipped, so an untouched server gives an empty
            // map.
            if (!fs::exists(root + sub))
                continue;
            for (const auto& entry : fs::directory_iterator(root + sub)) {
                const std::string name = std::string(sub) + "/" + entry.path().filename().string();
                // Keys take the form "bilder/img0.jpg", matching atHome. Leaving out the mark and
                // temporary names makes a finished upload compare equal to the local gallery.
                if (name != kServerMarkName && !nameBehindTemporary(name))
                    tree[name] = pf::testing::readFileText(entry.path());
            }
        }
        return tree;
    }
    // The current local contents of exactly the files in options(), keyed like onServer, so the
    // two maps can be compared directly.
    std::map<std::string, std::string> atHome() const
    {
        std::map<std::string, std::string> tree;
        for (const std::string& name : options().files)
            tree[name] = pf::testing::readFileText(m_gallery + name);
        return tree;
    }
    // Clears the server side between cases. .ssh is kept because it holds the keys authorizeKey
    // put there. Both local trust files are deleted so that trust stored by one case cannot carry
    // over to the next.
    void emptyServer() const
    {
        for (const auto& entry : fs::directory_iterator(m_user.home()))
            if (entry.path().filename() != ".ssh")
                fs::remove_all(entry.path());
        // std::filesystem::remove returns false for a file that is not there, so a first run
        // without these files does not throw.
        for (const char* file : {"/trusted-hosts", "/known_hosts"})
            fs::remove(m_folder + file);
    }
    // Used to check whether a fingerprint ended up in the user's trust list after an upload.
    std::string trustFile() const { return pf::testing::readFileText(m_folder + "/trusted-hosts"); }

    // The account the servers log in as; its home is the server's upload root.
    LocalUser m_user;
    std::string m_folder;
    std::string m_gallery;
};

// The table of the issue: each kind against a certificate or host key that
// is trusted (by the system's store, by known_hosts, by the user's list or
// by --ftp-trust), unknown, or changed. A server that is not trusted gets
// no login at all: no PASS, no password for SSH.
TEST_F(SecureTransport, EachKindSendsItsLoginOnlyToAServerItTrusts)
{
    const TestCertificate selfSigned =
        testing::makeSelfSignedCertificate(m_folder, "selbst", "galerie.test");
    const TestCertificate other = testing::makeSelfSignedCertificate(m_folder, "andere", "x.test");
    const testing::TestAuthority authority = testing::makeAuthority(m_folder);
    const TestCertificate named =
        testing::signCertificate(authority, "richtig", "IP:127.0.0.1,DNS:localhost");
    const TestCertificate misnamed =
        testing::signCertificate(authority, "falsch", "DNS:galerie.test");
    // find(shown) on an empty fingerprint would always succeed at position 0, so empty
    // fingerprints would make the later checks pass by themselves.
    ASSERT_FALSE(selfSigned.fingerprint.empty());
    ASSERT_FALSE(named.fingerprint.empty());
    ASSERT_FALSE(misnamed.fingerprint.empty());
    // One sshd serves every sftp case. Only vsftpd is started afresh per case, since its
    // certificate changes from case to case.
    SshdServer sshd(m_folder + "/");
    ASSERT_TRUE(sshd.started()) << pf::testing::readFileText(sshd.logFile());
    const std::string otherKey = m_folder + "/other_key";
    ASSERT_TRUE(testing::makeSshKey(otherKey, ""));
    // A known_hosts line for this sshd's bracketed address and port that carries another key.
    // rfind(' ') cuts the comment field off the .pub text, so "type key comment" becomes "type
    // key".
    const std::string otherKeyLine = "[127.0.0.1]:" + std::to_string(sshd.port()) + " " + [&] {
        const std::string text = pf::testing::readFileText(otherKey + ".pub");
        return text.substr(0, text.rfind(' '));
    }() + "\n";

    // Uploaded means all four files arrived. Unknown and Changed are the two refusals, told apart
    // by whether a fingerprint was known before.
    enum class Verdict { Uploaded, Unknown, Changed };
    struct Case {
        const char* why;
        ConnectionKind kind;
        const TestCertificate* certificate; // ftps: what vsftpd shows
        std::string storedFingerprint;      // in our trust list beforehand
        std::string knownHosts;             // sftp: known_hosts beforehand
        std::string trustedOption;          // --ftp-trust
        std::deque<bool> answers;           // to the trust question
        Verdict verdict;
        // Whether exactly one trust question is expected. When it is false and answers is empty,
        // any question would be answered no and the case would fail.
        bool asked;
        // Checked against the trust file after the upload, whether or not the fingerprint was
        // stored before.
        bool storedAfterwards; // the server's fingerprint is in the list afterwards
    };
    // The key that sshd presents in every sftp case.
    const std::string sshFingerprint = sshd.fingerprint();
    const std::string otherSshFingerprint = testing::sshKeyFingerprint(otherKey + ".pub");
    // Cases run in order on one fixture. emptyServer at the start of each case keeps a yes from
    // one case, such as the fourth, from deciding the next.
    const Case cases[] = {
        {"ftps: a certificate the authorities vouch for, for this name",
         ConnectionKind::Ftps,
         &named,
         "",
         "",
         "",
         {},
         Verdict::Uploaded,
         false,
         false},
        {"ftps: a self-signed certificate the user trusted before",
         ConnectionKind::Ftps,
         &selfSigned,
         selfSigned.fingerprint,
         "",
         "",
         {},
         Verdict::Uploaded,
         false,
         true},
        {"ftps: an unknown self-signed certificate, the user says no",
         ConnectionKind::Ftps,
         &selfSigned,
         "",
         "",
         "",
         {false},
         Verdict::Unknown,
         true,
         false},
        {"ftps: an unknown self-signed certificate, the user says yes",
         ConnectionKind::Ftps,
         &selfSigned,
         "",
         "",
         "",
         {true},
         Verdict::Uploaded,
         true,
         true},
        {"ftps: a certificate for another name is unknown",
         ConnectionKind::Ftps,
         &misnamed,
         "",
         "",
         "",
         {false},
         Verdict::Unknown,
         true,
         false},
        {"ftps: --ftp-trust names the fingerprint",
         ConnectionKind::Ftps,
         &selfSigned,
         "",
         "",
         selfSigned.fingerprint,
         {},
         Verdict::Uploaded,
         false,
         true},
        {"ftps: the certificate changed since the user trusted it",
         ConnectionKind::Ftps,
         &selfSigned,
         other.fingerprint,
         "",
         "",
         {false},
         Verdict::Changed,
         true,
         false},
        {"sftp: a host key in known_hosts",
         ConnectionKind::Sftp,
         nullptr,
         "",
         sshd.knownHostsLine(),
         "",
         {},
         Verdict::Uploaded,
         false,
         false},
        {"sftp: a host key the user trusted before",
         ConnectionKind::Sftp,
         nullptr,
         sshFingerprint,
         "",
         "",
         {},
         Verdict::Uploaded,
         false,
         true},
        {"sftp: an unknown host key, the user says no",
         ConnectionKind::Sftp,
         nullptr,
         "",
         "",
         "",
         {false},
         Verdict::Unknown,
         true,
         false},
        {"sftp: an unknown host key, the user says yes",
         ConnectionKind::Sftp,
         nullptr,
         "",
         "",
         "",
         {true},
         Verdict::Uploaded,
         true,
         true},
        {"sftp: --ftp-trust names the fingerprint",
         ConnectionKind::Sftp,
         nullptr,
         "",
         "",
         sshFingerprint,
         {},
         Verdict::Uploaded,
         false,
         true},
        {"sftp: known_hosts holds another key for this server",
         ConnectionKind::Sftp,
         nullptr,
         "",
         otherKeyLine,
         "",
         {false},
         Verdict::Changed,
         true,
         false},
        {"sftp: the key changed since the user trusted it",
         ConnectionKind::Sftp,
         nullptr,
         otherSshFingerprint,
         "",
         "",
         {false},
         Verdict::Changed,
         true,
         false},
    };
    // Counts cases so each vsftpd gets its own folder and log.
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        emptyServer();
        // A server of its own for each case, with a log of its own.
        const std::string serverFolder = m_folder + "/case" + std::to_string(++number);
        fs::create_directories(serverFolder);
        // Destroyed at the end of every iteration. sftp cases leave it empty and use the shared
        // sshd.
        std::optional<VsftpdServer> vsftpd;
        if (c.kind == ConnectionKind::Ftps) {
            vsftpd.emplace(m_user, c.certificate, serverFolder);
            ASSERT_TRUE(vsftpd->started())
                << pf::testing::readFileText(serverFolder + "/vsftpd.out");
        }
        // Whichever server serves this case supplies the host text and port. The trust entry and
        // the expected question use the same values.
        const std::string hostText = vsftpd ? vsftpd->hostText() : sshd.hostText();
        const int port = vsftpd ? vsftpd->port() : sshd.port();
        if (!c.storedFingerprint.empty()) {
            TrustedHosts list = TrustedHosts::load(options().trustFile);
            list.trust(c.kind, "127.0.0.1", port, c.storedFingerprint);
            ASSERT_TRUE(list.save());
        }
        // Always written, empty when the case has no line, because emptyServer deleted the
        // previous file.
        pf::testing::writeFileText(m_folder + "/known_hosts", c.knownHosts);
        UploadOptions chosen = options();
        // The authority's root is given to every case. Of the certificates here, only named passes
        // both the authority and the name check.
        chosen.certificateAuthorities = authority.root.certificate;
        if (!c.trustedOption.empty())
            chosen.trustedFingerprints = {c.trustedOption};
        AnsweringHost host;
        host.trustAnswers = c.answers;
        // The sshd log grows across cases. Its size now marks where this case's lines begin, and
        // the log is cut there further down.
        const std::size_t sshLogBefore = pf::testing::readFileText(sshd.logFile()).size();

        const UploadReport report = uploadGallery(login(c.kind, hostText), m_gallery, host, chosen);

        // The fingerprint the server actually presents: the case's certificate for ftps, the sshd
        // host key for sftp.
        const std::string shown =
            c.kind == ConnectionKind::Ftps ? c.certificate->fingerprint : sshFingerprint;
        EXPECT_EQ(!host.trustQuestions.empty(), c.asked);
        if (c.asked) {
            // Exactly one question, for the presented fingerprint and the host text, with
            // knownFingerprint filled only when something else was trusted before.
            ASSERT_EQ(host.trustQuestions.size(), 1u);
            EXPECT_EQ(host.trustQuestions[0].fingerprint, shown);
            EXPECT_EQ(host.trustQuestions[0].server, hostText);
            EXPECT_EQ(host.trustQuestions[0].knownFingerprint.empty(),
                      c.verdict != Verdict::Changed);
        }
        if (c.verdict == Verdict::Uploaded) {
            EXPECT_TRUE(report.connected);
            // The failure text is printed only to explain a miss.
            EXPECT_EQ(report.filesSent, 4) << failureText(report.failure);
            // The server's copy must equal the local gallery file by file.
            EXPECT_EQ(onServer(), atHome());
        } else {
            EXPECT_FALSE(report.connected);
            EXPECT_TRUE(onServer().empty());
            // The cause is chosen from kind and verdict. For example, an sftp case with
            // Verdict::Changed expects HostKeyChanged.
            const FailureCause expected =
                c.kind == ConnectionKind::Ftps
                    ? (c.verdict == Verdict::Unknown ? FailureCause::CertificateUnknown
                                                     : FailureCause::CertificateChanged)
                    : (c.verdict == Verdict::Unknown ? FailureCause::HostKeyUnknown
                                                     : FailureCause::HostKeyChanged);
            EXPECT_EQ(report.failure.cause, expected);
            // Welcome, the trust question, then the failure message, which must quote the
            // presented fingerprint.
            ASSERT_EQ(host.events.size(), 3u);
            EXPECT_EQ(host.events.back(), kCannot + failureText(report.failure));
            EXPECT_NE(host.events.back().find(shown), std::string::npos)
                << "the message shows the fingerprint";
            // Not even the login went to a server that could not be trusted.
            if (vsftpd) {
                // vsftpd counted no login, and its protocol log shows neither USER nor PASS from
                // the client.
                EXPECT_EQ(vsftpd->loginCount(), 0);
                for (const std::string& line : vsftpd->protocol())
                    EXPECT_FALSE(line.find("> USER") != std::string::npos ||
                                 line.find("> PASS") != std::string::npos)
                        << line;
            } else {
                // Only this case's part of the sshd log. Neither an accepted nor a failed password
                // may appear, since the password never left the client.
                const std::string log =
                    pf::testing::readFileText(sshd.logFile()).substr(sshLogBefore);
                EXPECT_EQ(log.find("Accepted password"), std::string::npos);
                EXPECT_EQ(log.find("Failed password"), std::string::npos);
            }
        }
        if (c.kind == ConnectionKind::Ftps && c.verdict == Verdict::Unknown &&
            c.certificate == &misnamed) {
            EXPECT_EQ(host.trustQuestions[0].problem,
                      reasonText(Reason::CertificateOtherName, {"127.0.0.1"}));
        }
        // For Changed cases the old fingerprint may be in the file, but the one presented must not
        // be.
        EXPECT_EQ(trustFile().find(shown) != std::string::npos, c.storedAfterwards);
        if (vsftpd) {
            // No ftps case, refused or not, let the password pass in clear.
            EXPECT_FALSE(vsftpd->passwordSentInClear());
        }
    }
}

// A host key that differs from known_hosts, trusted again on the user's
// word, is not asked for again while known_hosts still names the old one;
// a third key is a change again.
TEST_F(SecureTransport, AChangedHostKeyTrustedAgainIsRememberedOverKnownHosts)
{
    // The server's real key is the new one. The old key exists only in known_hosts.
    SshdServer sshd(m_folder + "/");
    ASSERT_TRUE(sshd.started());
    const std::string oldKey = m_folder + "/old_key";
    ASSERT_TRUE(testing::makeSshKey(oldKey, ""));
    const std::string oldLine = pf::testing::readFileText(oldKey + ".pub");
    // known_hosts names the old key for this port, so the real key counts as a change of host key.
    pf::testing::writeFileText(m_folder + "/known_hosts",
                               "[127.0.0.1]:" + std::to_string(sshd.port()) + " " +
                                   oldLine.substr(0, oldLine.rfind(' ')) + "\n");
    // Snapshot to prove later that trusting the new key did not rewrite known_hosts.
    const std::string knownHosts = pf::testing::readFileText(m_folder + "/known_hosts");

    AnsweringHost first;
    first.trustAnswers = {true};
    // The first upload is answered yes and must report the old key as the known fingerprint.
    const UploadReport trusted =
        uploadGallery(login(ConnectionKind::Sftp, sshd.hostText()), m_gallery, first, options());
    EXPECT_EQ(trusted.filesSent, 4) << failureText(trusted.failure);
    ASSERT_EQ(first.trustQuestions.size(), 1u);
    EXPECT_EQ(first.trustQuestions[0].knownFingerprint,
              testing::sshKeyFingerprint(oldKey + ".pub"));

    AnsweringHost second;
    const UploadReport again =
        uploadGallery(login(ConnectionKind::Sftp, sshd.hostText()), m_gallery, second, options());
    EXPECT_TRUE(again.connected) << failureText(again.failure);
    EXPECT_TRUE(second.trustQuestions.empty());
    EXPECT_EQ(pf::testing::readFileText(m_folder + "/known_hosts"), knownHosts)
        << "known_hosts is never written";
}

// The server's log shows the whole conversation: under ftps no PASS ever
// comes before the connection turned to TLS, the data connections reuse
// the TLS session (vsftpd refuses them otherwise), and both passive and
// active mode carry the files.
TEST_F(SecureTransport, FtpsEncryptsTheLoginAndTheDataInPassiveAndActiveMode)
{
    // One vsftpd serves both passive and active runs.
    const TestCertificate certificate =
        testing::makeSelfSignedCertificate(m_folder, "server", "galerie.test");
    VsftpdServer vsftpd(m_user, &certificate, m_folder);
    ASSERT_TRUE(vsftpd.started()) << pf::testing::readFileText(m_folder + "/vsftpd.out");
    // Passive runs first, then active.
    for (const bool active : {false, true}) {
        SCOPED_TRACE(active ? "active" : "passive");
        emptyServer();
        ConnectionSettings connection = login(ConnectionKind::Ftps, vsftpd.hostText());
        connection.activeMode = active;
        UploadOptions chosen = options();
        // Trusted by option, so no trust question is added to the events.
        chosen.trustedFingerprints = {certificate.fingerprint};
        AnsweringHost host;
        // The protocol log accumulates over the loop. Lines from earlier runs are erased below, so
        // only this run's commands are searched.
        const std::size_t linesBefore = vsftpd.protocol().size();
        const UploadReport report = uploadGallery(connection, m_gallery, host, chosen);
        SCOPED_TRACE(failureText(report.failure));
        // When active data connections cannot carry TLS, the upload must refuse before connecting,
        // and the log must not grow at all.
        if (active && !activeModeCarriesTls()) {
            // libcurl 7.87 and 7.88 put no TLS on an active data connection
            // (curl issue 10666): refused before the login, with the reason.
            EXPECT_EQ(report.failure.cause, FailureCause::ActiveTlsUnavailable);
            EXPECT_EQ(host.events,
                      (std::vector<std::string>{
                          kWelcome, kCannot + reasonText(Reason::ActiveModeWithTlsUnavailable)}));
            EXPECT_EQ(vsftpd.protocol().size(), linesBefore) << "not even connected";
            continue;
        }
        EXPECT_EQ(report.filesSent, 4) << failureText(report.failure);
        EXPECT_EQ(onServer(), atHome());
        // Welcome is the only event: no question and no failure.
        EXPECT_EQ(host.events, std::vector<std::string>{kWelcome}) << failureText(report.failure);

        std::vector<std::string> protocol = vsftpd.protocol();
        protocol.erase(protocol.begin(), protocol.begin() + static_cast<long>(linesBefore));
        // True when any line holds the command after the "> " marker used for the client's
        // commands.
        const auto sent = [&](const std::string& command) {
            return std::any_of(protocol.begin(), protocol.end(), [&](const std::string& line) {
                return line.find("> " + command) != std::string::npos;
            });
        };
        // TLS for the control connection and protected data must both have been requested.
        EXPECT_TRUE(sent("AUTH TLS"));
        EXPECT_TRUE(sent("PROT P"));
        // EPSV appears only in passive mode. EPRT or PORT appears only in active mode.
        EXPECT_EQ(sent("EPSV"), !active);
        EXPECT_EQ(sent("EPRT") || sent("PORT"), active);
        EXPECT_TRUE(sent("RNFR")) << "every file is renamed into place";
    }
    // Checked over both runs together.
    EXPECT_FALSE(vsftpd.passwordSentInClear());
    // At least one data connection reused the TLS session of the control connection.
    EXPECT_GT(vsftpd.reusedDataSessions(), 0);

    // Active mode where libcurl can: plain FTP, the server connecting back.
    const std::string plainFolder = m_folder + "/plain";
    fs::create_directories(plainFolder);
    // A null certificate starts vsftpd without TLS, in its own folder and log.
    VsftpdServer plain(m_user, nullptr, plainFolder);
    ASSERT_TRUE(plain.started());
    emptyServer();
    ConnectionSettings connection = login(ConnectionKind::Ftp, plain.hostText());
    connection.activeMode = true;
    AnsweringHost host;
    const UploadReport report = uploadGallery(connection, m_gallery, host, options());
    EXPECT_EQ(report.filesSent, 4) << failureText(report.failure);
    EXPECT_EQ(onServer(), atHome());
    const std::vector<std::string> protocol = plain.protocol();
    // Active mode on plain FTP must use EPRT.
    EXPECT_TRUE(std::any_of(protocol.begin(), protocol.end(), [](const std::string& line) {
        return line.find("> EPRT") != std::string::npos;
    }));
}

// Plain FTP to a server that insists on TLS names that cause; ftps to a
// server without TLS asks, and sends nothing unless the user says yes.
TEST_F(SecureTransport, TheTwoMismatchesOfEncryptionNameTheirCause)
{
    const TestCertificate certificate =
        testing::makeSelfSignedCertificate(m_folder, "server", "galerie.test");
    {
        // Scoped so this server is gone before the plain one is started.
        VsftpdServer tlsOnly(m_user, &certificate, m_folder);
        ASSERT_TRUE(tlsOnly.started());
        AnsweringHost host;
        // Plain FTP to a server that requires TLS.
        const UploadReport report = uploadGallery(login(ConnectionKind::Ftp, tlsOnly.hostText()),
                                                  m_gallery, host, options());
        EXPECT_FALSE(report.connected);
        EXPECT_EQ(report.failure.cause, FailureCause::TlsRequired);
        // Welcome, then the failure with the reason that the server requires TLS, with no question
        // in between.
        EXPECT_EQ(host.events, (std::vector<std::string>{
                                   kWelcome, kCannot + reasonText(Reason::ServerRequiresTls)}));
        // No login was counted on the TLS-only server.
        EXPECT_EQ(tlsOnly.loginCount(), 0);
    }
    const std::string plainFolder = m_folder + "/plain";
    fs::create_directories(plainFolder);
    VsftpdServer plain(m_user, nullptr, plainFolder);
    ASSERT_TRUE(plain.started()) << pf::testing::readFileText(plainFolder + "/vsftpd.out");
    {
        SCOPED_TRACE("the user says no");
        AnsweringHost host;
        // No to sending unencrypted: the question names the server, then comes the failure, and no
        // USER or PASS ever went out.
        host.unencryptedAnswers = {false};
        const UploadReport report = uploadGallery(login(ConnectionKind::Ftps, plain.hostText()),
                                                  m_gallery, host, options());
        EXPECT_FALSE(report.connected);
        EXPECT_EQ(report.failure.cause, FailureCause::NoTls);
        EXPECT_EQ(host.events,
                  (std::vector<std::string>{kWelcome, "unencrypted? " + plain.hostText(),
                                            kCannot + reasonText(Reason::ServerOffersNoTls)}));
        for (const std::string& line : plain.protocol())
            EXPECT_TRUE(line.find("> USER") == std::string::npos &&
                        line.find("> PASS") == std::string::npos)
                << "nothing of the login went out: " << line;
    }
    {
        SCOPED_TRACE("the user says yes, this time");
        AnsweringHost host;
        // Yes to sending unencrypted: the upload goes through in clear, and exactly one login is
        // counted.
        host.unencryptedAnswers = {true};
        const UploadReport report = uploadGallery(login(ConnectionKind::Ftps, plain.hostText()),
                                                  m_gallery, host, options());
        EXPECT_EQ(report.filesSent, 4) << failureText(report.failure);
        EXPECT_EQ(onServer(), atHome());
        EXPECT_EQ(plain.loginCount(), 1);
    }
    {
        SCOPED_TRACE("a server the user trusted offers no TLS any more: refused, never asked");
        // The plain server's port is now in the trust list as an ftps server. Its missing TLS is
        // then a disappearance, refused without asking, even with a yes queued.
        TrustedHosts list = TrustedHosts::load(options().trustFile);
        list.trust(ConnectionKind::Ftps, "127.0.0.1", plain.port(), certificate.fingerprint);
        ASSERT_TRUE(list.save());
        AnsweringHost host;
        host.unencryptedAnswers = {true};
        const UploadReport report = uploadGallery(login(ConnectionKind::Ftps, plain.hostText()),
                                                  m_gallery, host, options());
        EXPECT_FALSE(report.connected);
        EXPECT_EQ(report.failure.cause, FailureCause::EncryptionDisappeared);
        EXPECT_EQ(host.events, (std::vector<std::string>{
                                   kWelcome, kCannot + reasonText(Reason::EncryptionDisappeared,
                                                                  {plain.hostText()})}));
        // The count is cumulative, and 1 is the login from the yes case.
        EXPECT_EQ(plain.loginCount(), 1) << "no second login went out in clear text";
    }
}

// "web/galerie/2026" is made level by level on every kind, and the gallery
// lands inside it and nowhere else.
TEST_F(SecureTransport, ANestedRemoteFolderIsMadeOnEveryKind)
{
    const TestCertificate certificate =
        testing::makeSelfSignedCertificate(m_folder, "server", "galerie.test");
    VsftpdServer vsftpd(m_user, &certificate, m_folder);
    const std::string plainFolder = m_folder + "/plain";
    fs::create_directories(plainFolder);
    VsftpdServer plain(m_user, nullptr, plainFolder);
    SshdServer sshd(m_folder + "/");
    // All three servers run at once, one per kind.
    ASSERT_TRUE(vsftpd.started() && plain.started() && sshd.started());
    const std::pair<ConnectionKind, std::string> kinds[] = {
        {ConnectionKind::Ftps, vsftpd.hostText()},
        {ConnectionKind::Ftp, plain.hostText()},
        {ConnectionKind::Sftp, sshd.hostText()},
    };
    for (const auto& [kind, hostText] : kinds) {
        SCOPED_TRACE(std::string(connectionKindName(kind)));
        emptyServer();
        UploadOptions chosen = options();
        // Three levels that do not exist on any of the servers.
        chosen.remoteFolder = "web/galerie/2026";
        // Both fingerprints go to every kind. Each kind checks only against the server it reaches.
        chosen.trustedFingerprints = {certificate.fingerprint, sshd.fingerprint()};
        AnsweringHost host;
        const UploadReport report = uploadGallery(login(kind, hostText), m_gallery, host, chosen);
        EXPECT_EQ(report.filesSent, 4) << failureText(report.failure);
        // The gallery must be complete inside the nested folder.
        EXPECT_EQ(onServer("web/galerie/2026/"), atHome());
        // Nothing may land under bilder or html at home level.
        EXPECT_TRUE(onServer().empty());
        // Nor under web itself, which would mean the nested levels were skipped.
        EXPECT_FALSE(fs::exists(m_user.home() + "web/html"));
    }
}

// Incremental uploads, a full upload and the removal of stale files work
// the same on every kind.
TEST_F(SecureTransport, IncrementalFullAndStaleUploadsWorkOnEveryKind)
{
    const TestCertificate certificate =
        testing::makeSelfSignedCertificate(m_folder, "server", "galerie.test");
    VsftpdServer vsftpd(m_user, &certificate, m_folder);
    SshdServer sshd(m_folder + "/");
    ASSERT_TRUE(vsftpd.started() && sshd.started());
    const std::pair<ConnectionKind, std::string> kinds[] = {
        {ConnectionKind::Ftps, vsftpd.hostText()},
        {ConnectionKind::Sftp, sshd.hostText()},
    };
    for (const auto& [kind, hostText] : kinds) {
        SCOPED_TRACE(std::string(connectionKindName(kind)));
        emptyServer();
        // Resets to version 'a', since the previous kind's pass left a changed view0.html locally.
        writeGallery('a');
        UploadOptions chosen = options();
        chosen.trustedFingerprints = {certificate.fingerprint, sshd.fingerprint()};
        AnsweringHost first;
        const UploadReport whole = uploadGallery(login(kind, hostText), m_gallery, first, chosen);
        // ASSERT because the counts below assume the server holds this exact first version.
        ASSERT_EQ(whole.filesSent, 4) << failureText(whole.failure);

        // Only view0.html changes, so the next upload sends 1 file and counts the other 3 as
        // unchanged.
        pf::testing::writeFileText(m_gallery + "html/view0.html", "<p>neu</p>");
        AnsweringHost second;
        UploadReport report = uploadGallery(login(kind, hostText), m_gallery, second, chosen);
        EXPECT_EQ(report.filesSent, 1) << failureText(report.failure);
        EXPECT_EQ(report.filesUnchanged, 3);
        EXPECT_EQ(onServer(), atHome());

        // fullUpload sends all four again, although none changed.
        chosen.fullUpload = true;
        AnsweringHost full;
        report = uploadGallery(login(kind, hostText), m_gallery, full, chosen);
        EXPECT_EQ(report.filesSent, 4) << failureText(report.failure);

        chosen.fullUpload = false;
        chosen.removeStale = true;
        // img1 is no longer listed. With removeStale it is deleted from the server while img0
        // stays.
        chosen.files = {"bilder/img0.jpg", "html/vorsch0.html", "html/view0.html"};
        AnsweringHost stale;
        report = uploadGallery(login(kind, hostText), m_gallery, stale, chosen);
        EXPECT_EQ(report.filesRemoved, 1);
        EXPECT_FALSE(fs::exists(m_user.home() + "bilder/img1.jpg"));
        EXPECT_TRUE(fs::exists(m_user.home() + "bilder/img0.jpg"));
    }
}

// A visitor never sees a half-written page, nor a page whose pictures are
// not there yet: while the upload runs the server's folder is looked at on
// every pass, and then the server is stopped in the middle of a page.
TEST_F(SecureTransport, NoHalfWrittenPageIsEverServed)
{
    const TestCertificate certificate =
        testing::makeSelfSignedCertificate(m_folder, "server", "galerie.test");
    // Only one server runs per pass. Both are reset at the start of each pass so the ftps server
    // is gone before sshd starts.
    std::optional<VsftpdServer> vsftpd;
    std::optional<SshdServer> sshd;
    for (const ConnectionKind kind : {ConnectionKind::Ftps, ConnectionKind::Sftp}) {
        SCOPED_TRACE(std::string(connectionKindName(kind)));
        emptyServer();
        vsftpd.reset();
        sshd.reset();
        if (kind == ConnectionKind::Ftps)
            vsftpd.emplace(m_user, &certificate, m_folder);
        else
            sshd.emplace(m_folder + "/");
        ASSERT_TRUE(vsftpd ? vsftpd->started() : sshd->started());
        const std::string hostText = vsftpd ? vsftpd->hostText() : sshd->hostText();
        UploadOptions chosen = options();
        chosen.trustedFingerprints = {certificate.fingerprint,
                                      sshd ? sshd->fingerprint() : std::string()};

        // The first version arrives whole.
        writeGallery('a');
        const std::map<std::string, std::string> first = atHome();
        AnsweringHost firstHost;
        const UploadReport whole =
            uploadGallery(login(kind, hostText), m_gallery, firstHost, chosen);
        // ASSERT because the checks below compare against this first version on the server.
        ASSERT_EQ(whole.filesSent, 4) << failureText(whole.failure);

        // The second is watched on every pass, and cut off halfway through
        // its first page.
        writeGallery('b');
        const std::map<std::string, std::string> second = atHome();
        int looks = 0;
        AnsweringHost host;
        // Runs on every progress report, while the upload is in progress.
        host.onProgress = [&](const std::string& status, int percent) {
            ++looks;
            // onServer leaves out temporary names, so only files already in place are judged.
            for (const auto& [name, content] : onServer()) {
                // Every file the server shows is one whole version.
                EXPECT_TRUE(content == first.at(name) || content == second.at(name)) << name;
                // A page shows only once its pictures are the same version.
                if (name.starts_with("html/") && content == second.at(name)) {
                    // A new page must never appear before both pictures are the new version, so
                    // pictures are in place before pages.
                    for (const char* picture : {"bilder/img0.jpg", "bilder/img1.jpg"})
                        EXPECT_EQ(pf::testing::readFileText(m_user.home() + picture),
                                  second.at(picture));
                }
            }
            // Once the status names view0.html at 50 percent or more, the server is stopped. stop
            // is reached again on later reports if any come.
            if (status == "Upload :view0.html" && percent >= 50) {
                if (vsftpd)
                    vsftpd->stop();
                else
                    sshd->stop();
            }
        };
        const UploadReport report = uploadGallery(login(kind, hostText), m_gallery, host, chosen);
        // More than ten looks, so the watching really happened during the upload.
        EXPECT_GT(looks, 10);
        EXPECT_GE(report.filesFailed, 1);
        // The page that was cut off is the old one, whole.
        EXPECT_EQ(pf::testing::readFileText(m_user.home() + "html/view0.html"),
                  first.at("html/view0.html"));
        EXPECT_EQ(pf::testing::readFileText(m_user.home() + "bilder/img0.jpg"),
                  second.at("bilder/img0.jpg"));
    }
}

// SFTP with a key file: ed25519, with and without a passphrase; a key file
// that cannot be read, and a wrong password, each name their cause.
TEST_F(SecureTransport, SftpLogsInWithAKeyFileOrNamesWhyNot)
{
    // Both keys are authorized for the test user, so only the passphrase or file decides each
    // case.
    SshdServer sshd(m_folder + "/");
    ASSERT_TRUE(sshd.started());
    const std::string plainKey = m_folder + "/id_ed25519";
    const std::string lockedKey = m_folder + "/id_ed25519_locked";
    ASSERT_TRUE(testing::makeSshKey(plainKey, ""));
    ASSERT_TRUE(testing::makeSshKey(lockedKey, "geheimer Satz"));
    ASSERT_TRUE(m_user.authorizeKey(plainKey));
    ASSERT_TRUE(m_user.authorizeKey(lockedKey));

    struct Case {
        const char* why;
        std::string keyFile;
        // With a key file, the password field carries its passphrase.
        std::string password; // with a key: its passphrase
        FailureCause cause;
    };
    // The last case has no key file, so it is plain password login with a wrong password.
    const Case cases[] = {
        {"a key without passphrase", plainKey, "", FailureCause::None},
        {"a key with its passphrase", lockedKey, "geheimer Satz", FailureCause::None},
        {"a key with a wrong passphrase", lockedKey, "falsch", FailureCause::LoginRefused},
        {"a key file that is not there", m_folder + "/fehlt", "", FailureCause::KeyFileUnusable},
        {"a wrong password", "", "falsch", FailureCause::LoginRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        emptyServer();
        ConnectionSettings connection = login(ConnectionKind::Sftp, sshd.hostText());
        connection.keyFile = c.keyFile;
        connection.password = c.password;
        UploadOptions chosen = options();
        chosen.trustedFingerprints = {sshd.fingerprint()};
        AnsweringHost host;
        // Marks where this case's sshd log lines begin.
        const std::size_t logBefore = pf::testing::readFileText(sshd.logFile()).size();
        const UploadReport report = uploadGallery(connection, m_gallery, host, chosen);
        EXPECT_EQ(report.failure.cause, c.cause);
        if (c.cause == FailureCause::None) {
            EXPECT_EQ(onServer(), atHome());
        } else {
            ASSERT_FALSE(host.events.empty());
            // Each failure ends in the failure message that names the cause.
            EXPECT_EQ(host.events.back(), kCannot + failureText(report.failure));
        }
        // A passphrase never goes to the server as a password.
        if (!c.keyFile.empty()) {
            // For key cases, the word "password" must not appear in this case's log at all,
            // whether the login succeeded or not.
            const std::string log = pf::testing::readFileText(sshd.logFile()).substr(logBefore);
            EXPECT_EQ(log.find("password"), std::string::npos) << log;
        }
    }
}

} // namespace
} // namespace pf::publish
