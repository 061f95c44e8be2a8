// `pictureforge build` as a script sees it: its exit code for each outcome.

#include "cli/BuildCommand.h"

#include "common/Reasons.h"
#include "imaging/jpeg/JpegCodec.h"
#include "job/JobHost.h"
#include "publish/ConnectionKind.h"
#include "publish/TransferFailure.h"
#include "tests/support/FtpTestServer.h"
#include "tests/support/SecureServers.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace pf::cli {
namespace {

using files::testing::TempFolder;

std::string smallJpeg()
{
    imaging::Image image(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y, {static_cast<std::uint8_t>(x * 6), 90, 7});
    const auto bytes = imaging::encodeJpeg(image, 8).value();
    return {bytes.begin(), bytes.end()};
}

TEST(BuildCommand, ExitCodeSaysHowTheBuildEnded)
{
    TempFolder temp;
    temp.makeFolder("gut");
    temp.write("gut/a.jpg", smallJpeg());
    temp.makeFolder("gemischt");
    temp.write("gemischt/a.jpg", smallJpeg());
    temp.write("gemischt/b.jpg", "kein Bild");
    temp.makeFolder("alt/bilder"); // an earlier gallery
    struct Case {
        const char* why;
        std::vector<std::string> arguments;
        int code;
    };
    const Case cases[] = {
        {"every picture built", {"--output", temp / "neu1", temp / "gut"}, 0},
        {"a picture could not be read", {"--output", temp / "neu2", temp / "gemischt"}, 1},
        {"a usage error: no output folder", {temp / "gut"}, 2},
        {"a usage error: an unknown option", {"--output", temp / "neu3", "--x", temp / "gut"}, 2},
        {"replacing the earlier gallery declined",
         {"--output", temp / "alt", "--replace=no", temp / "gut"},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(runBuildCommand(c.arguments), c.code);
    }
    EXPECT_TRUE(temp.exists("neu1/html/vorsch0.html"));
    EXPECT_TRUE(temp.exists("neu2/bilder/img0.jpg"));
    EXPECT_FALSE(temp.exists("neu3"));
    EXPECT_FALSE(temp.exists("alt/html"));
}

// The end of a build says what it did: pictures made, kept from the earlier
// build, left out by name, and the address to open; an unchanged rebuild
// makes none and says so.
TEST(BuildCommand, TheEndSaysWhatWasMadeKeptAndLeftOut)
{
    TempFolder temp;
    temp.makeFolder("quelle");
    temp.write("quelle/a.jpg", smallJpeg());
    temp.write("quelle/b.jpg", smallJpeg());
    temp.write("quelle/kaputt.jpg", "kein Bild");
    const auto run = [&] {
        std::ostringstream errors;
        std::streambuf* const realErrors = std::cerr.rdbuf(errors.rdbuf());
        (void)runBuildCommand({"--output", temp / "galerie", "--replace", temp / "quelle"});
        std::cerr.rdbuf(realErrors);
        return errors.str();
    };
    const std::string address = "Adresse: file://" + temp / "galerie/html/vorsch0.html\n";
    const std::string first = run();
    EXPECT_NE(first.find("Erstellung abgeschlossen!\n2 Bilder neu erstellt, 0 unverändert "
                         "übernommen.\n1 Bild ausgelassen, es konnte nicht gelesen werden: "
                         "kaputt.jpg\n" +
                         address),
              std::string::npos)
        << first;
    EXPECT_EQ(first.find("Möchten Sie"), std::string::npos) << "the options answer the question";
    const std::string again = run();
    EXPECT_NE(again.find("0 Bilder neu erstellt, 2 unverändert übernommen."), std::string::npos)
        << again;
}

// What can be refused before any picture is read is refused then, with the
// reason on standard error and nothing made: a special file where a picture,
// style sheet or settings file is named (never opened for a blocking read),
// and a login or remote folder holding a line break (from an option or the
// environment), which would have sent the server a command of its own. The
// settings file cannot carry one: its values end at CR or LF, its text at NUL.
TEST(BuildCommand, RefusesSpecialFilesAndLineBreaksInTheLoginBeforeBuilding)
{
    TempFolder temp;
    temp.makeFolder("gut");
    temp.write("gut/a.jpg", smallJpeg());
    temp.write("ftp.dat", "ftphost = 127.0.0.1:1\r\nftpuser = nutzer\r\nftppass = geheim\r\n");
    ASSERT_TRUE(pf::testing::makeFifo(temp / "fifo.jpg"));
    ASSERT_TRUE(pf::testing::makeFifo(temp / "fifo.css"));
    ASSERT_TRUE(pf::testing::makeFifo(temp / "fifo.dat"));
    const std::string publish = "--settings-file=";
    struct Case {
        const char* why;
        std::vector<std::string> arguments;
        const char* password; // PICTUREFORGE_FTP_PASSWORD, when set
        int code;
        std::string reason;
    };
    const Case cases[] = {
        {"a FIFO named as a picture",
         {"--output", temp / "neu", temp / "fifo.jpg"},
         nullptr,
         2,
         reasonText(Reason::NotARegularFile, {temp / "fifo.jpg"})},
        {"a FIFO as the style sheet",
         {"--output", temp / "neu", "--style-sheet", temp / "fifo.css", temp / "gut"},
         nullptr,
         2,
         reasonText(Reason::NotARegularFile, {temp / "fifo.css"})},
        {"a FIFO as the settings file",
         {"--output", temp / "neu", "--publish", publish + temp / "fifo.dat", temp / "gut"},
         nullptr,
         1,
         reasonText(Reason::NotARegularFile, {temp / "fifo.dat"})},
        {"the device that never ends as the settings file",
         {"--output", temp / "neu", "--publish", publish + "/dev/zero", temp / "gut"},
         nullptr,
         1,
         reasonText(Reason::NotARegularFile, {"/dev/zero"})},
        {"CR LF in the password from the environment",
         {"--output", temp / "neu", "--publish", publish + temp / "ftp.dat", temp / "gut"},
         "geheim\r\nDELE x",
         1,
         reasonText(Reason::PasswordHasLineBreak)},
        {"LF in the user option",
         {"--output", temp / "neu", "--publish", publish + temp / "ftp.dat", "--ftp-user",
          "nutzer\nDELE x", temp / "gut"},
         nullptr,
         1,
         reasonText(Reason::UserNameHasLineBreak)},
        {"CR in the remote folder option",
         {"--output", temp / "neu", "--publish", publish + temp / "ftp.dat", "--ftp-folder",
          "www\rDELE x", temp / "gut"},
         nullptr,
         1,
         reasonText(Reason::RemoteFolderHasLineBreak)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.password)
            ::setenv("PICTUREFORGE_FTP_PASSWORD", c.password, 1);
        std::ostringstream errors;
        std::streambuf* const realErrors = std::cerr.rdbuf(errors.rdbuf());
        const int code = runBuildCommand(c.arguments);
        std::cerr.rdbuf(realErrors);
        ::unsetenv("PICTUREFORGE_FTP_PASSWORD");

        EXPECT_EQ(code, c.code);
        EXPECT_EQ(errors.str().rfind("pictureforge build: " + c.reason + "\n", 0), 0u)
            << errors.str();
        EXPECT_FALSE(temp.exists("neu"));
        std::filesystem::remove_all(temp / "neu");
    }
}

// A publish with --remove-stale whose stale files the server would not
// delete leaves pictures online that the user took away: the command says so
// as an error and exits 1, as for any other upload problem.
TEST(BuildCommand, PublishingWithStaleFilesTheServerKeepsExitsWithOne)
{
    struct Case {
        const char* why;
        publish::testing::Deletions deletions;
        int code;
        bool error;
    } const cases[] = {
        {"the server deletes them", publish::testing::Deletions::Allowed, 0, false},
        {"the server refuses to delete", publish::testing::Deletions::Refused, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        publish::testing::FtpTestServer server(c.deletions);
        ASSERT_TRUE(server.started());
        TempFolder temp;
        temp.makeFolder("fotos");
        temp.write("fotos/a.jpg", smallJpeg());
        temp.write("fotos/b.jpg", smallJpeg());
        temp.write("ftp.dat", "ftphost = " + server.hostText() + "\r\nftpuser = " + server.user() +
                                  "\r\nftppass = " + server.password() + "\r\n");
        const std::vector<std::string> publish = {"--output",
                                                  temp / "galerie",
                                                  "--replace",
                                                  "--publish",
                                                  "--ftp-protocol",
                                                  "ftp",
                                                  "--settings-file=" + temp / "ftp.dat"};
        std::vector<std::string> first = publish;
        first.push_back(temp / "fotos");
        ASSERT_EQ(runBuildCommand(first), 0);
        std::filesystem::remove(temp / "fotos/b.jpg");
        std::vector<std::string> again = publish;
        again.push_back("--remove-stale");
        again.push_back(temp / "fotos");

        std::ostringstream errors;
        std::streambuf* const realErrors = std::cerr.rdbuf(errors.rdbuf());
        const int code = runBuildCommand(again);
        std::cerr.rdbuf(realErrors);

        EXPECT_EQ(code, c.code);
        EXPECT_EQ(errors.str().find("Fehler " + std::string(job::texts::kStaleFilesKeptText)) !=
                      std::string::npos,
                  c.error)
            << errors.str();
        EXPECT_EQ(std::filesystem::exists(server.root() + "bilder/img1.jpg"), c.error);
    }
}

// What standard error shows of one run, and its exit code.
struct RunOutcome {
    int code = 0;
    std::string errors;
};

RunOutcome runCapturing(const std::vector<std::string>& arguments)
{
    std::ostringstream errors;
    std::streambuf* const realErrors = std::cerr.rdbuf(errors.rdbuf());
    RunOutcome run;
    run.code = runBuildCommand(arguments);
    std::cerr.rdbuf(realErrors);
    run.errors = errors.str();
    return run;
}

// A settings file of the older program names no protocol: it means ftps.
// Against a server without TLS the command line asks nobody: it fails, names
// the cause and the option that would send unencrypted, and sends no login.
TEST(BuildCommand, PublishingByFtpsToAServerWithoutTlsNamesTheProtocolOption)
{
    publish::testing::FtpTestServer server;
    ASSERT_TRUE(server.started());
    TempFolder temp;
    temp.makeFolder("fotos");
    temp.write("fotos/a.jpg", smallJpeg());
    temp.write("ftp.dat", "ftphost = " + server.hostText() + "\r\nftpuser = " + server.user() +
                              "\r\nftppass = " + server.password() + "\r\n");
    const std::vector<std::string> publish = {"--output", temp / "galerie", "--replace",
                                              "--publish", "--settings-file=" + temp / "ftp.dat"};
    std::vector<std::string> arguments = publish;
    arguments.push_back(temp / "fotos");
    const RunOutcome refused = runCapturing(arguments);
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.errors.find(reasonText(Reason::ServerOffersNoTls)), std::string::npos)
        << refused.errors;
    EXPECT_NE(refused.errors.find("--ftp-protocol ftp"), std::string::npos) << refused.errors;
    EXPECT_EQ(refused.errors.find(server.password()), std::string::npos);
    EXPECT_EQ(server.loginCount(), 0);

    arguments.insert(arguments.begin(), {"--ftp-protocol", "ftp"});
    const RunOutcome plain = runCapturing(arguments);
    EXPECT_EQ(plain.code, 0) << plain.errors;
    EXPECT_TRUE(std::filesystem::exists(server.root() + "html/vorsch0.html"));
    EXPECT_EQ(plain.errors.find(server.password()), std::string::npos);
    EXPECT_NE(plain.errors.find("Achtung, unverschlüsselt! " +
                                std::string(publish::kUnencryptedWarningText) +
                                " (FTP gewählt mit --ftp-protocol ftp)"),
              std::string::npos)
        << "plain FTP is said aloud: " << plain.errors;
}

// A "ftp.dat" in the folder one stands in (someone else's pictures, an
// unpacked archive) chooses nothing: here it would switch to plain FTP and
// send the password in clear text to its server.
TEST(BuildCommand, AFileInTheCurrentFolderNeitherChoosesTheServerNorPlainFtp)
{
    publish::testing::FtpTestServer server;
    ASSERT_TRUE(server.started());
    TempFolder temp;
    temp.makeFolder("fotos");
    temp.makeFolder("home");
    temp.write("fotos/a.jpg", smallJpeg());
    temp.write("fotos/ftp.dat",
               "ftphost = " + server.hostText() + "\r\nftpuser = " + server.user() +
                   "\r\nftppass = " + server.password() + "\r\nftpprotocol = ftp\r\n");
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", (temp / "home").c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("PICTUREFORGE_FTP_PASSWORD", "mein-eigenes", 1);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(temp / "fotos");
    const RunOutcome run = runCapturing({"--output", temp / "galerie", "--publish", "--ftp-host",
                                         server.hostText(), "--ftp-user", server.user(), "."});
    std::filesystem::current_path(before);
    ::unsetenv("PICTUREFORGE_FTP_PASSWORD");
    ::setenv("HOME", home.c_str(), 1);

    EXPECT_EQ(run.code, 1) << run.errors;
    EXPECT_NE(run.errors.find(reasonText(Reason::ServerOffersNoTls)), std::string::npos)
        << "still encrypted, so the plain server is refused: " << run.errors;
    EXPECT_EQ(server.loginCount(), 0) << "no password went out";
    EXPECT_EQ(run.errors.find("unverschlüsselt!"), std::string::npos) << run.errors;
}

// No password anywhere (none saved, none in the environment) and nobody at
// a terminal to ask: refused before anything is built, with what to do. A
// file without a "ftppass" line holds no password either: its field's hint
// word "Kennwort" is never sent as one.
TEST(BuildCommand, APublishWithoutAnyPasswordAndNoTerminalSaysWhatToDo)
{
    if (::isatty(STDIN_FILENO))
        GTEST_SKIP() << "standard input is a terminal: the command would ask on it";
    publish::testing::FtpTestServer server;
    ASSERT_TRUE(server.started());
    struct Case {
        const char* why;
        std::string passwordLines;
    } const cases[] = {
        {"the password is not saved", "ftppass = \r\nftpsavepass = nein\r\n"},
        {"no ftppass line at all", ""},
        {"an empty ftppass line", "ftppass = \r\n"},
    };
    ::unsetenv("PICTUREFORGE_FTP_PASSWORD");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TempFolder temp;
        temp.makeFolder("fotos");
        temp.write("fotos/a.jpg", smallJpeg());
        temp.write("ftp.dat", "ftphost = " + server.hostText() + "\r\nftpuser = anna\r\n" +
                                  "ftpprotocol = ftp\r\n" + c.passwordLines);
        const RunOutcome run =
            runCapturing({"--output", temp / "galerie", "--publish",
                          "--settings-file=" + temp / "ftp.dat", temp / "fotos"});
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.errors.find("PICTUREFORGE_FTP_PASSWORD"), std::string::npos) << run.errors;
        EXPECT_FALSE(temp.exists("galerie"));
    }
    EXPECT_EQ(server.loginCount(), 0);
}

// ftps to a server whose certificate is self-signed: refused with exit 1 and
// the fingerprint to pass; with --ftp-trust and that fingerprint it is
// published and the fingerprint remembered, so the next run needs no option;
// another fingerprint is no key to it.
TEST(BuildCommand, PublishingByFtpsTrustsOnlyTheNamedFingerprint)
{
    if (const std::string why = publish::testing::secureServersUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    publish::testing::LocalUser user;
    ASSERT_TRUE(user.made());
    TempFolder temp;
    std::filesystem::permissions(temp.path(), std::filesystem::perms::owner_all |
                                                  std::filesystem::perms::others_exec);
    const publish::testing::TestCertificate certificate =
        publish::testing::makeSelfSignedCertificate(temp.path(), "server", "galerie.test");
    publish::testing::VsftpdServer server(user, &certificate, temp.path());
    ASSERT_TRUE(server.started());
    temp.makeFolder("fotos");
    temp.write("fotos/a.jpg", smallJpeg());
    temp.write("ftp.dat", "ftphost = " + server.hostText() + "\r\nftpuser = " + user.name() +
                              "\r\nftppass = " + user.password() + "\r\nftpprotocol = ftps\r\n");
    const std::vector<std::string> publish = {"--output",
                                              temp / "galerie",
                                              "--replace",
                                              "--publish",
                                              "--settings-file=" + temp / "ftp.dat",
                                              temp / "fotos"};
    const auto with = [&](std::vector<std::string> extra) {
        extra.insert(extra.end(), publish.begin(), publish.end());
        return extra;
    };

    const RunOutcome refused = runCapturing(publish);
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.errors.find("--ftp-trust " + certificate.fingerprint), std::string::npos)
        << refused.errors;
    EXPECT_EQ(refused.errors.find(user.password()), std::string::npos);
    EXPECT_EQ(server.loginCount(), 0);

    const RunOutcome wrong =
        runCapturing(with({"--ftp-trust", "SHA256:ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0"}));
    EXPECT_EQ(wrong.code, 1);
    EXPECT_EQ(server.loginCount(), 0);

    const RunOutcome trusted = runCapturing(with({"--ftp-trust", certificate.fingerprint}));
    EXPECT_EQ(trusted.code, 0) << trusted.errors;
    EXPECT_TRUE(std::filesystem::exists(user.home() + "html/vorsch0.html"));
    EXPECT_NE(temp.read("trusted-hosts").find(certificate.fingerprint), std::string::npos);

    const RunOutcome remembered = runCapturing(publish);
    EXPECT_EQ(remembered.code, 0) << remembered.errors;
    EXPECT_FALSE(server.passwordSentInClear());
    for (const RunOutcome* run : {&refused, &wrong, &trusted, &remembered})
        EXPECT_EQ(run->errors.find(user.password()), std::string::npos);
}

} // namespace
} // namespace pf::cli
