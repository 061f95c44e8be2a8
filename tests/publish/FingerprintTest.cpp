// Fingerprints, the list of trusted servers and the temporary names of
// uploads: what the trust on first use and the rename into place rest on,
// without a server.

#include "publish/Fingerprint.h"

#include "publish/FtpClient.h"
#include "publish/TransferFailure.h"
#include "publish/TrustedHosts.h"
#include "tests/support/SecureServers.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace pf::publish {
namespace {

using files::testing::TempFolder;

// Views the text's own bytes as the unsigned span the digest functions take, without copying; the
// span holds only while the text lives, which every literal caller here keeps.
std::span<const std::uint8_t> bytesOf(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The fingerprint is an upper-case SHA256 prefix and the digest's base64 without padding, 43
// characters for 32 bytes.
TEST(Fingerprint, IsTheBase64DigestAsOpenSshPrintsIt)
{
    // SHA-256("abc") = ba7816bf 8f01cfea 414140de 5dae2223 b00361a3 96177a9c b410ff61 f20015ad
    EXPECT_EQ(sha256Fingerprint(bytesOf("abc")),
              "SHA256:ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0");
    // The hex form prints each of the 32 digest bytes as two upper-case digits, joined by colons.
    EXPECT_EQ(fingerprintAsHex("SHA256:ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0"),
              "BA:78:16:BF:8F:01:CF:EA:41:41:40:DE:5D:AE:22:23:B0:03:61:A3:96:17:7A:9C:B4:10:FF:"
              "61:F2:00:15:AD");
}

// Every accepted spelling must come back as the one canonical text, so a fingerprint pasted from
// ssh-keygen, openssl or as bare hex compares equal to what was stored.
TEST(Fingerprint, ReadsTheFormsAUserPastes)
{
    const std::string canonical = "SHA256:ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0";
    struct Case {
        const char* why;
        std::string text;
        bool usable;
    };
    // The refusals mark the limits: 42 base64 digits are too few for 32 bytes, only the SHA256
    // prefix counts, one character outside base64 spoils the text, and the hex form may not end in
    // a separator.
    const Case cases[] = {
        {"as ssh-keygen prints it", canonical, true},
        {"with the base64 padding", canonical + "=", true},
        {"in lower case prefix", "sha256:ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0", true},
        {"as openssl prints it, with colons",
         "BA:78:16:BF:8F:01:CF:EA:41:41:40:DE:5D:AE:22:23:B0:03:61:A3:96:17:7A:9C:B4:10:FF:61:F2:"
         "00:15:AD",
         true},
        {"hexadecimal without colons",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", true},
        {"one digit short", canonical.substr(0, canonical.size() - 1), false},
        {"another digest's prefix", "MD5:ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0", false},
        {"not base64", "SHA256:ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAF!0", false},
        {"a trailing colon",
         "BA:78:16:BF:8F:01:CF:EA:41:41:40:DE:5D:AE:22:23:B0:03:61:A3:96:17:"
         "7A:9C:B4:10:FF:61:F2:00:15:AD:",
         false},
        {"empty", "", false},
    };
    // SCOPED_TRACE names the failing case, and ASSERT stops at the first one whose usability is
    // wrong.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto parsed = parseFingerprint(c.text);
        ASSERT_EQ(parsed.has_value(), c.usable);
        if (parsed) {
            EXPECT_EQ(*parsed, canonical);
        }
    }
}

TEST(Fingerprint, ACertificateIsKnownByItsDigestAndItsKeysPin)
{
    TempFolder temp;
    // The certificate is made by the openssl program, so without it only the two refusals below
    // run.
    if (::access("/usr/bin/openssl", X_OK) == 0) {
        const testing::TestCertificate made =
            testing::makeSelfSignedCertificate(temp.path(), "c", "galerie.test");
        std::ifstream in(made.certificate);
        const std::string pem{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const auto identity = identifyCertificate(pem);
        ASSERT_TRUE(identity);
        EXPECT_EQ(identity->fingerprint, made.fingerprint) << "as openssl x509 -fingerprint";
        EXPECT_TRUE(identity->publicKeyPin.starts_with("sha256//"));
        // The pin is sha256//, 8 characters, then the padded base64 of a 32-byte digest, 44
        // characters.
        EXPECT_EQ(identity->publicKeyPin.size(), 8u + 44u);
    }
    // Text without a PEM block and a PEM block whose body is no certificate both give no identity.
    EXPECT_FALSE(identifyCertificate("no certificate here"));
    EXPECT_FALSE(
        identifyCertificate("-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n"));
}

// Entries are keyed by kind, host and port, and the host is matched without regard to case:
// FTP.Example.org is trusted and then found as ftp.example.org.
TEST(TrustedHosts, KeepsOneFingerprintPerServerOwnerOnly)
{
    TempFolder temp;
    const std::string path = temp / "conf/pictureforge/trusted-hosts";
    TrustedHosts list = TrustedHosts::load(path);
    EXPECT_FALSE(list.fingerprintOf(ConnectionKind::Ftps, "ftp.example.org", 21));
    const std::string first = "SHA256:ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0";
    const std::string second = *parseFingerprint(std::string(64, 'a'));
    list.trust(ConnectionKind::Ftps, "FTP.Example.org", 21, first);
    list.trust(ConnectionKind::Sftp, "ftp.example.org", 22, second);
    list.trust(ConnectionKind::Sftp, "::1", 2222, first);
    // save creates the missing conf/pictureforge folders; the checks below require the file to be
    // 0600 and its folder 0700.
    ASSERT_TRUE(list.save());

    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((temp / "conf/pictureforge").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    TrustedHosts again = TrustedHosts::load(path);
    EXPECT_EQ(again.fingerprintOf(ConnectionKind::Ftps, "ftp.example.org", 21), first);
    // ftp upgraded to TLS is protected by the same certificate as ftps.
    EXPECT_EQ(again.fingerprintOf(ConnectionKind::Ftp, "ftp.example.org", 21), first);
    EXPECT_EQ(again.fingerprintOf(ConnectionKind::Sftp, "ftp.example.org", 22), second);
    EXPECT_EQ(again.fingerprintOf(ConnectionKind::Sftp, "::1", 2222), first);
    // The right host with another port, or with the port of another kind, finds nothing: all three
    // parts must match.
    EXPECT_FALSE(again.fingerprintOf(ConnectionKind::Sftp, "ftp.example.org", 2222));
    EXPECT_FALSE(again.fingerprintOf(ConnectionKind::Ftps, "ftp.example.org", 22));

    // A new word replaces the old one.
    again.trust(ConnectionKind::Ftps, "ftp.example.org", 21, second);
    ASSERT_TRUE(again.save());
    EXPECT_EQ(TrustedHosts::load(path).fingerprintOf(ConnectionKind::Ftps, "ftp.example.org", 21),
              second);
}

// Each line between the comment and the last is broken in one way: a fingerprint too short to
// parse, a kind the list does not know, no fingerprint, one field too many. None of them adds
// trust, and the good line after them is still read.
TEST(TrustedHosts, LinesItCannotReadTrustNothing)
{
    TempFolder temp;
    temp.write("trusted-hosts",
               "# a comment\n"
               "ftps a.example:21 SHA256:kurz\n"
               "http b.example:80 SHA256:ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0\n"
               "ftps c.example:21\n"
               "ftps d.example:21 SHA256:ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0 x\n"
               "sftp e.example:22 SHA256:ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0\n");
    const TrustedHosts list = TrustedHosts::load(temp / "trusted-hosts");
    for (const char* host : {"a.example", "b.example", "c.example", "d.example"})
        EXPECT_FALSE(list.fingerprintOf(ConnectionKind::Ftps, host, 21)) << host;
    EXPECT_TRUE(list.fingerprintOf(ConnectionKind::Sftp, "e.example", 22));
    // An empty path gives an empty name instead of a bare file name relative to the current
    // folder.
    EXPECT_EQ(trustedHostsFile({""}), "") << "no list in the current folder";
    // The list sits in the given file's folder, under its own name.
    EXPECT_EQ(trustedHostsFile({"/home/anna/.config/pictureforge/ftp.dat"}),
              "/home/anna/.config/pictureforge/trusted-hosts");
}

// The temporary name keeps the target's folder, with a leading dot and a .pf-upload suffix on the
// file part, so the rename into place stays within one folder.
TEST(TemporaryName, IsHiddenBesideTheFileAndLeadsBack)
{
    EXPECT_EQ(temporaryNameOf("html/vorsch0.html"), "html/.vorsch0.html.pf-upload");
    EXPECT_EQ(temporaryNameOf("a.jpg"), ".a.jpg.pf-upload");
    EXPECT_EQ(nameBehindTemporary("html/.vorsch0.html.pf-upload"), "html/vorsch0.html");
    EXPECT_EQ(nameBehindTemporary(".a.jpg.pf-upload"), "a.jpg");
    // Only a name with both marks is accepted, and not one whose original part would be empty.
    EXPECT_FALSE(nameBehindTemporary("html/vorsch0.html"));
    EXPECT_FALSE(nameBehindTemporary("html/..pf-upload"));
}

// Every cause, and every step a server can stop answering at, has German
// words of its own; a password given to the transport never shows in them.
TEST(TransferFailure, EveryCauseHasItsOwnGermanWords)
{
    // One set collects the texts of both loops, so no cause may read like a step either; the loop
    // takes every enum value from NoSuchHost to SshHandshakeFailed.
    std::set<std::string> seen;
    for (int cause = static_cast<int>(FailureCause::NoSuchHost);
         cause <= static_cast<int>(FailureCause::SshHandshakeFailed); ++cause) {
        TransferFailure failure;
        failure.cause = static_cast<FailureCause>(cause);
        failure.host = "ftp.example.org";
        failure.port = 21;
        failure.name = "html/vorsch0.html";
        failure.fingerprint = "SHA256:neu";
        failure.knownFingerprint = "SHA256:alt";
        const std::string text = failureText(failure);
        SCOPED_TRACE(text);
        EXPECT_FALSE(text.empty());
        EXPECT_TRUE(seen.insert(text).second) << "two causes read alike";
    }
    // A server that stopped answering: each step in words of its own.
    for (int step = static_cast<int>(ServerStep::Connecting);
         step <= static_cast<int>(ServerStep::Renaming); ++step) {
        TransferFailure failure;
        failure.cause = FailureCause::NoAnswer;
        failure.step = static_cast<ServerStep>(step);
        failure.host = "ftp.example.org";
        failure.name = "html/vorsch0.html";
        failure.secondsWaited = 15;
        const std::string text = failureText(failure);
        SCOPED_TRACE(text);
        EXPECT_NE(text.find("15 Sekunden"), std::string::npos);
        EXPECT_TRUE(seen.insert(text).second) << "two steps read alike";
    }
    // A default failure, with no cause set, has no text.
    EXPECT_TRUE(failureText(TransferFailure{}).empty());
}

} // namespace
} // namespace pf::publish
