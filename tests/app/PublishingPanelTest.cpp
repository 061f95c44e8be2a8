// The publishing panel: enabling by check box 53, fields that keep their
// values and show hints while empty, "Speichern" and "Löschen", the
// connection kind, the key file, the remote folder and "Kennwort speichern",
// and the questions of a publish.

#include "AppFixture.h"

#include "app/ControlIds.h"
#include "app/PublishingPanel.h"
#include "app/WindowJobHost.h"
#include "common/Reasons.h"
#include "imaging/jpeg/JpegCodec.h"
#include "job/JobHost.h"
#include "publish/GalleryUpload.h"
#include "publish/ServerMark.h"
#include "publish/TrustedHosts.h"
#include "tests/support/FtpTestServer.h"
#include "tests/support/SecureServers.h"

#include <filesystem>

namespace pf::app::testing {
namespace {

// A fingerprint trusted before, that no test server shows.
constexpr const char* kEarlierFingerprint = "SHA256:ewhlbL9IDIYvxbsCfD8x0wpGjLV/PCvBMOLPL6FXQMk";

using namespace controls;
namespace fs = std::filesystem;

constexpr ui::ControlId kPanel[] = {54, 55, 56, 57, 58, 59, 60, 61, 111, 112, 113, 114, 115};

TEST_F(AppTest, PanelIsUsableOnlyWhilePublishingIsChecked)
{
    start();
    goToStep2With("/tmp/galerie/");
    window.run([](ui::ScriptedWindow& w) {
        for (ui::ControlId id : kPanel)
            EXPECT_FALSE(w.isEnabled(id)) << id;
    });
    window.click(57); // disabled: the click goes nowhere
    window.click(53);
    window.run([](ui::ScriptedWindow& w) {
        for (ui::ControlId id : kPanel)
            EXPECT_TRUE(w.isEnabled(id)) << id;
    });
    window.click(53);
    runScript();
    for (ui::ControlId id : kPanel)
        EXPECT_FALSE(window.isEnabled(id)) << id;
    EXPECT_EQ(window.droppedActions().size(), 1u);
}

// A saved value stays whatever the focus does; an empty field shows its hint,
// and the settings file's default words are hints, never values.
TEST_F(AppTest, FieldsKeepTheirValuesAndShowHintsOnlyWhileEmpty)
{
    struct Case {
        const char* file; // nullptr: no settings file
        const char* host;
        const char* user;
        const char* reason;
    } const cases[] = {
        {"ftphost = alt.example.org\r\nftpuser = anna\r\nftppass = geheim\r\n", "alt.example.org",
         "anna", "saved values"},
        {nullptr, "", "", "no file: the defaults are hints"},
        {"ftphost = Hostname\r\nftpuser = Benutzername\r\n", "", "",
         "default words saved by the older program are hints too"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        files::testing::TempFolder folder;
        if (c.file)
            folder.write("ftp.dat", c.file);
        ProgramOptions chosen;
        chosen.settingsFile = folder / "ftp.dat";
        ui::ScriptedWindow w(std::string(kWindowTitle), kClientWidth, kClientHeight);
        Program p(w, chosen);
        startProgram(p);
        w.addRow(4, {"a.jpg", "1.00"});
        w.type(29, "/tmp/galerie/");
        w.click(45);
        w.click(53);
        for (ui::ControlId field : {57, 58, 59, 57, 58})
            w.focus(field);
        w.click(53);
        w.click(53);
        runEventLoop(p);
        EXPECT_EQ(w.text(57), c.host);
        EXPECT_EQ(w.text(58), c.user);
        EXPECT_EQ(w.hint(57), "Hostname");
        EXPECT_EQ(w.hint(58), "Benutzername");
        EXPECT_EQ(w.hint(59), "Kennwort");
    }
}

// The key file belongs to SFTP alone: its button is usable only while SFTP
// is chosen (and the panel is).
TEST_F(AppTest, TheKeyButtonIsForSftpOnly)
{
    start();
    goToStep2With("/tmp/galerie/");
    window.click(53);
    const std::pair<int, bool> kinds[] = {{0, false}, {1, true}, {2, false}};
    for (const auto& [item, usable] : kinds) {
        window.choose(kConnectionKind, item);
        window.answerMessage(ui::MessageAnswer::Ok);
        window.run([item = item, usable = usable](ui::ScriptedWindow& w) {
            EXPECT_EQ(w.isEnabled(kChooseKeyFile), usable) << item;
        });
    }
    runScript();
}

TEST_F(AppTest, TypedValuesStayWhenTheFieldIsLeftAndEnteredAgain)
{
    start();
    goToStep2With("/tmp/galerie/");
    window.click(53);
    window.type(57, "ftp.example.org");
    window.type(58, "anna");
    window.focus(57);
    window.focus(59);
    runScript();
    EXPECT_EQ(window.text(57), "ftp.example.org");
    EXPECT_EQ(window.text(58), "anna");
    EXPECT_EQ(window.text(59), "");
}

TEST_F(AppTest, SaveWritesTheThreeFieldsAndClearedFieldsStayEmptyNextTime)
{
    static const std::string kSaved =
        "ftphost = ftp.example.org\r\nftpuser = anna\r\nftppass = geheim\r\n"
        "ftpprotocol = ftps\r\nftpfolder = \r\nftpactive = nein\r\n"
        "ftpkey = \r\nftpsavepass = ja\r\n";
    start();
    goToStep2With("/tmp/galerie/");
    window.click(53);
    for (const auto& [field, text] :
         {std::pair{57, "ftp.example.org"}, {58, "anna"}, {59, "geheim"}})
        window.type(field, text);
    window.click(60);
    window.run([this](ui::ScriptedWindow&) { EXPECT_EQ(temp.read("ftp.dat"), kSaved); });
    window.click(61);
    window.run([](ui::ScriptedWindow& w) {
        for (ui::ControlId id : {57, 58, 59})
            EXPECT_EQ(w.text(id), "") << id;
    });
    window.run([this](ui::ScriptedWindow&) {
        // "Löschen" alone leaves the file as it was.
        EXPECT_EQ(temp.read("ftp.dat"), kSaved);
    });
    window.click(60);
    runScript();
    EXPECT_TRUE(temp.read("ftp.dat").starts_with("ftphost = \r\nftpuser = \r\nftppass = \r\n"));

    ui::ScriptedWindow next(std::string(kWindowTitle), kClientWidth, kClientHeight);
    Program restarted(next, options());
    startProgram(restarted);
    for (ui::ControlId id : {57, 58, 59})
        EXPECT_EQ(next.text(id), "") << id;
}

// What the settings file holds shows in the panel, and "Speichern" writes
// back what the panel holds: the kind, the remote folder, the key file, and
// the password only while "Kennwort speichern" is checked.
TEST_F(AppTest, ThePanelShowsAndSavesKindFolderKeyAndPasswordChoice)
{
    temp.write("ftp.dat", "ftphost = h.example.org\r\nftpuser = anna\r\nftppass = \r\n"
                          "ftpprotocol = sftp\r\nftpfolder = web/galerie\r\nftpactive = ja\r\n"
                          "ftpkey = /home/anna/.ssh/id_ed25519\r\nftpsavepass = nein\r\n");
    start();
    EXPECT_EQ(window.selectedIndex(kConnectionKind), 1);
    EXPECT_EQ(window.text(kRemoteFolder), "web/galerie");
    EXPECT_FALSE(window.isChecked(kSavePassword));
    EXPECT_EQ(window.text(kPassword), "");
    EXPECT_EQ(window.text(kPasswordLabel), kPassphraseLabelText) << "a key file logs in";

    goToStep2With("/tmp/galerie/");
    window.click(53);
    window.focus(kPassword);
    window.type(kPassword, "nur-heute");
    window.type(kRemoteFolder, "web/galerie/2026");
    window.click(kSaveConnection);
    runScript();
    const std::string saved = temp.read("ftp.dat");
    EXPECT_EQ(saved.find("nur-heute"), std::string::npos) << "not to be saved";
    for (const char* line :
         {"ftpprotocol = sftp\r\n", "ftpfolder = web/galerie/2026\r\n", "ftpactive = ja\r\n",
          "ftpkey = /home/anna/.ssh/id_ed25519\r\n", "ftpsavepass = nein\r\n", "ftppass = \r\n"})
        EXPECT_NE(saved.find(line), std::string::npos) << line;
}

// Plain FTP chosen says once, in German, that it is unencrypted; the other
// kinds say nothing.
TEST_F(AppTest, ChoosingPlainFtpSaysItIsUnencrypted)
{
    start();
    goToStep2With("/tmp/galerie/");
    window.click(53);
    window.choose(kConnectionKind, 1);
    window.choose(kConnectionKind, 2);
    window.choose(kConnectionKind, 0);
    runScript();
    ASSERT_EQ(window.messages().size(), 1u);
    EXPECT_EQ(window.messages()[0].title, kUnencryptedNoticeTitle);
    EXPECT_EQ(window.messages()[0].text, kUnencryptedNoticeText);
}

// The key button: a chosen file logs in with it (the field takes its
// passphrase), a cancelled chooser goes back to the password.
TEST_F(AppTest, AKeyFileChosenLogsInWithItAndACancelGoesBack)
{
    start();
    goToStep2With("/tmp/galerie/");
    window.click(53);
    window.choose(kConnectionKind, 1);
    window.answerFile(std::string("/home/anna/.ssh/id_ed25519"));
    window.click(kChooseKeyFile);
    window.run([this](ui::ScriptedWindow& w) {
        EXPECT_EQ(w.text(kPasswordLabel), kPassphraseLabelText);
        EXPECT_EQ(program.state.connectionSettings.keyFile, "/home/anna/.ssh/id_ed25519");
    });
    window.click(kSaveConnection);
    window.run([this](ui::ScriptedWindow&) {
        EXPECT_NE(temp.read("ftp.dat").find("ftpkey = /home/anna/.ssh/id_ed25519\r\n"),
                  std::string::npos);
    });
    window.answerFile(std::nullopt);
    window.click(kChooseKeyFile);
    runScript();
    EXPECT_EQ(window.text(kPasswordLabel), kPasswordLabelText);
    EXPECT_EQ(program.state.connectionSettings.keyFile, "");
}

// Publishing from the panel, with the questions the window asks on the way.
class PublishingPanel : public AppTest {
protected:
    void SetUp() override
    {
        temp.makeFolder("quelle");
        for (int i = 0; i < 2; ++i) {
            imaging::Image picture(64, 48);
            picture.row(i)[0] = 200;
            ASSERT_TRUE(imaging::writeJpegFile(temp / ("quelle/bild" + std::to_string(i) + ".jpg"),
                                               picture, 8));
        }
    }
    // Step 2 with the pictures of "quelle", publishing checked, the login
    // typed into the panel and the kind chosen.
    void prepare(const std::string& host, const std::string& user, const std::string& password,
                 int kind)
    {
        start();
        window.answerFolder(temp / "quelle");
        window.click(kOpenFolder);
        window.type(kOutputFolder, temp / "galerie/");
        window.click(kNext);
        window.click(kPublish);
        window.choose(kConnectionKind, kind);
        for (const auto& [field, text] :
             {std::pair{kHost, host}, {kUser, user}, {kPassword, password}}) {
            window.focus(field);
            window.type(field, text);
        }
    }
    std::vector<std::string> titles() const
    {
        std::vector<std::string> seen;
        for (const auto& message : window.messages())
            seen.push_back(message.title);
        return seen;
    }
};

// "Kennwort speichern" off: the file holds none, the panel is empty after a
// start, and the window asks when it publishes; what was typed serves the
// rest of the run. Declining the question sends nothing.
TEST_F(PublishingPanel, PublishingAsksForThePasswordWhenThePanelHasNone)
{
    publish::testing::FtpTestServer server;
    ASSERT_TRUE(server.started());
    prepare(server.hostText(), server.user(), "", 2);
    window.click(kBuild);
    window.waitForIdle();
    window.answerSecret(std::nullopt);           // declined the first time
    window.answerMessage(ui::MessageAnswer::No); // "Datei"
    window.run([&](ui::ScriptedWindow&) {
        EXPECT_FALSE(fs::exists(server.root() + "html"));
        EXPECT_EQ(server.loginCount(), 0);
    });
    window.click(kBuild);
    window.waitForIdle();
    window.answerMessage(ui::MessageAnswer::Yes); // "Überschreiben?"
    window.answerSecret(server.password());
    window.answerMessage(ui::MessageAnswer::No); // "Datei"
    window.click(kBuild);
    window.waitForIdle();
    window.answerMessage(ui::MessageAnswer::Yes); // "Überschreiben?"
    window.answerMessage(ui::MessageAnswer::No);  // "Datei": no question for the password
    runScript();

    std::vector<std::string> secrets;
    for (const auto& dialog : window.dialogs())
        if (dialog.kind == ui::ScriptedWindow::DialogKind::Secret)
            secrets.push_back(dialog.title + ": " + dialog.text);
    EXPECT_EQ(secrets.size(), 2u) << "asked once per publish until one was given";
    EXPECT_TRUE(window.unansweredDialogs().empty());
    EXPECT_TRUE(fs::exists(server.root() + "html/vorsch0.html"));
    const auto texts = messageTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        std::string(gallery::texts::kErrorTitle) + ": " +
                            std::string(job::texts::kUploadDeclinedText)),
              texts.end());
    for (const auto& text : texts)
        EXPECT_EQ(text.find(server.password()), std::string::npos) << text;
}

// "Abbrechen" stays usable while the gallery is uploaded: a click stops the
// upload at once, nothing more is sent, and the window says the upload was
// cancelled, not that the server failed; the gallery itself is complete and
// the form comes back.
TEST_F(PublishingPanel, AbbrechenStopsTheUpload)
{
    publish::testing::FtpTestServer server;
    ASSERT_TRUE(server.started());
    prepare(server.hostText(), server.user(), server.password(), 2);
    window.click(kBuild);
    window.waitUntilShown([](const ui::ScriptedWindow& shown) {
        return shown.isVisible(kUploadStatus) && shown.text(kUploadStatus).starts_with("Upload :");
    });
    window.click(kCancel);
    window.waitForIdle();
    window.answerMessage(ui::MessageAnswer::No); // "Datei"
    runScript();

    EXPECT_TRUE(window.droppedActions().empty()) << window.droppedActions().front();
    int galleryFilesStored = 0;
    for (const std::string& name : server.storedFiles())
        galleryFilesStored += name != publish::kServerMarkName ? 1 : 0;
    EXPECT_LE(galleryFilesStored, 1) << "only the file on its way when the click came";
    const auto texts = messageTexts();
    const std::string cancelled = std::string(job::texts::kUploadCancelledTitle) + ": " +
                                  std::string(job::texts::kUploadCancelledText) + "\r";
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
        return text.starts_with(cancelled) && text.ends_with(" Dateien fehlen auf dem Server.");
    }));
    for (const std::string& text : texts)
        EXPECT_FALSE(text.starts_with(std::string(gallery::texts::kErrorTitle))) << text;
    EXPECT_TRUE(fs::exists(temp / "galerie/html/vorsch0.html"));
    EXPECT_TRUE(window.isEnabled(kBuild));
    EXPECT_FALSE(window.isEnabled(kCancel));
}

// FTPS (the default) to a server without TLS: the window asks whether to
// send unencrypted this time; No sends nothing, Yes sends.
TEST_F(PublishingPanel, PublishingToAServerWithoutTlsAsksToSendUnencrypted)
{
    publish::testing::FtpTestServer server;
    ASSERT_TRUE(server.started());
    prepare(server.hostText(), server.user(), server.password(), 0);
    window.click(kBuild);
    window.waitForIdle();
    window.answerMessage(ui::MessageAnswer::No); // "Ohne Verschlüsselung?"
    window.answerMessage(ui::MessageAnswer::No); // "Datei"
    window.run([&](ui::ScriptedWindow&) { EXPECT_EQ(server.loginCount(), 0); });
    window.click(kBuild);
    window.waitForIdle();
    window.answerMessage(ui::MessageAnswer::Yes); // "Überschreiben?"
    window.answerMessage(ui::MessageAnswer::Yes); // "Ohne Verschlüsselung?"
    window.answerMessage(ui::MessageAnswer::No);  // "Datei"
    runScript();
    const auto texts = messageTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "Fehler: Die Dateien können nicht hochgeladen werden!\r" +
                            reasonText(Reason::ServerOffersNoTls)),
              texts.end());
    const std::vector<std::string> seen = titles();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), std::string(publish::kUnencryptedTitle)), 2);
    EXPECT_TRUE(fs::exists(server.root() + "html/vorsch0.html"));
}

// A server that showed the certificate the user trusted and now offers no
// TLS at all is refused without a question: a hasty "Ja" would hand the
// password to whoever stripped the encryption.
TEST_F(PublishingPanel, ATrustedServerWithoutTlsIsRefusedWithoutAQuestion)
{
    publish::testing::FtpTestServer server;
    ASSERT_TRUE(server.started());
    publish::TrustedHosts list = publish::TrustedHosts::load(temp / "trusted-hosts");
    list.trust(publish::ConnectionKind::Ftps, "127.0.0.1", server.port(), kEarlierFingerprint);
    ASSERT_TRUE(list.save());
    prepare(server.hostText(), server.user(), server.password(), 0);
    window.click(kBuild);
    window.waitForIdle();
    window.answerMessage(ui::MessageAnswer::No); // "Datei"
    runScript();
    const std::vector<std::string> seen = titles();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), std::string(publish::kUnencryptedTitle)), 0);
    const auto texts = messageTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "Fehler: Die Dateien können nicht hochgeladen werden!\r" +
                            reasonText(Reason::EncryptionDisappeared, {server.hostText()})),
              texts.end());
    EXPECT_EQ(server.loginCount(), 0);
    EXPECT_TRUE(window.unansweredDialogs().empty());
}

// A server that shows another certificate than the trusted one: Enter
// answers "Nein"; "Ja" trusts it only once the first characters of the new
// fingerprint are typed.
TEST_F(PublishingPanel, AChangedCertificateIsTrustedOnlyWithItsFingerprintTyped)
{
    if (const std::string why = publish::testing::secureServersUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    publish::testing::LocalUser user;
    ASSERT_TRUE(user.made());
    fs::permissions(temp.path(), fs::perms::owner_all | fs::perms::others_exec);
    const publish::testing::TestCertificate certificate =
        publish::testing::makeSelfSignedCertificate(temp.path(), "server", "galerie.test");
    publish::testing::VsftpdServer server(user, &certificate, temp.path());
    ASSERT_TRUE(server.started());
    publish::TrustedHosts list = publish::TrustedHosts::load(temp / "trusted-hosts");
    list.trust(publish::ConnectionKind::Ftps, "127.0.0.1", server.port(), kEarlierFingerprint);
    ASSERT_TRUE(list.save());
    const std::string shown = certificate.fingerprint.substr(std::string("SHA256:").size());

    struct Case {
        const char* why;
        bool yes;                         // "Ja" chosen on the warning, else Enter
        std::optional<std::string> typed; // the confirmation, when asked
        bool published;
    };
    const Case cases[] = {
        {"Enter on the warning", false, std::nullopt, false},
        {"Ja, then the confirmation cancelled", true, std::nullopt, false},
        {"Ja, then characters of another fingerprint", true, std::string("AAAAAAAA"), false},
        {"Ja, then too few characters", true, shown.substr(0, 4), false},
        {"Ja, then the first eight characters", true, shown.substr(0, 8), true},
    };
    prepare(server.hostText(), user.name(), user.password(), 0);
    bool first = true;
    for (const Case& c : cases) {
        window.click(kBuild);
        window.waitForIdle();
        if (!first)
            window.answerMessage(ui::MessageAnswer::Yes); // "Überschreiben?"
        first = false;
        if (c.yes) {
            window.answerMessage(ui::MessageAnswer::Yes);
            window.answerText(c.typed);
        } else {
            window.pressEnterOnMessage();
        }
        window.answerMessage(ui::MessageAnswer::No); // "Datei"
        window.run([&server, &c](ui::ScriptedWindow&) {
            SCOPED_TRACE(c.why);
            EXPECT_EQ(server.loginCount() > 0, c.published) << "a login only once trusted";
        });
    }
    runScript();

    std::vector<ui::MessageAnswer> warnings;
    for (const auto& message : window.messages()) {
        if (message.title == publish::kChangedTrustTitle &&
            message.buttons != ui::MessageButtons::Ok) {
            EXPECT_EQ(message.buttons, ui::MessageButtons::YesNoDefaultNo);
            warnings.push_back(message.answer);
        }
    }
    EXPECT_EQ(warnings.size(), std::size(cases));
    if (!warnings.empty()) {
        EXPECT_EQ(warnings.front(), ui::MessageAnswer::No) << "Enter says no";
    }
    EXPECT_NE(temp.read("trusted-hosts").find(certificate.fingerprint), std::string::npos);
    EXPECT_TRUE(fs::exists(user.home() + "html/vorsch0.html"));
    EXPECT_TRUE(window.unansweredDialogs().empty());
}

// A server whose certificate does not verify: the window shows its
// fingerprint and asks; No refuses, Yes stores it beside the settings file,
// and the next publish asks nothing.
TEST_F(PublishingPanel, PublishingToAnUnknownCertificateAsksAndRemembersTheAnswer)
{
    if (const std::string why = publish::testing::secureServersUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    publish::testing::LocalUser user;
    ASSERT_TRUE(user.made());
    fs::permissions(temp.path(), fs::perms::owner_all | fs::perms::others_exec);
    const publish::testing::TestCertificate certificate =
        publish::testing::makeSelfSignedCertificate(temp.path(), "server", "galerie.test");
    publish::testing::VsftpdServer server(user, &certificate, temp.path());
    ASSERT_TRUE(server.started());
    prepare(server.hostText(), user.name(), user.password(), 0);
    for (const ui::MessageAnswer trust : {ui::MessageAnswer::No, ui::MessageAnswer::Yes}) {
        window.click(kBuild);
        window.waitForIdle();
        if (trust == ui::MessageAnswer::Yes)
            window.answerMessage(ui::MessageAnswer::Yes); // "Überschreiben?"
        window.answerMessage(trust);                      // the certificate
        window.answerMessage(ui::MessageAnswer::No);      // "Datei"
    }
    window.click(kBuild);
    window.waitForIdle();
    window.answerMessage(ui::MessageAnswer::Yes); // "Überschreiben?"
    window.answerMessage(ui::MessageAnswer::No);  // "Datei"
    runScript();

    std::vector<std::string> questions;
    for (const auto& message : window.messages())
        if (message.title == publish::kTrustTitle)
            questions.push_back(message.text);
    ASSERT_EQ(questions.size(), 2u) << "asked twice, then remembered";
    EXPECT_NE(questions[0].find(certificate.fingerprint), std::string::npos) << questions[0];
    EXPECT_NE(temp.read("trusted-hosts").find(certificate.fingerprint), std::string::npos);
    EXPECT_TRUE(fs::exists(user.home() + "html/vorsch0.html"));
    EXPECT_TRUE(window.unansweredDialogs().empty());
    EXPECT_FALSE(server.passwordSentInClear());
}

} // namespace
} // namespace pf::app::testing
