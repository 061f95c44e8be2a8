// The publishing panel: enabling by check box 53, fields that keep their
// values and show hints while empty, "Speichern" and "Löschen".

#include "AppFixture.h"

namespace pf::app::testing {
namespace {

constexpr ui::ControlId kPanel[] = {54, 55, 56, 57, 58, 59, 60, 61};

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
    start();
    goToStep2With("/tmp/galerie/");
    window.click(53);
    for (const auto& [field, text] :
         {std::pair{57, "ftp.example.org"}, {58, "anna"}, {59, "geheim"}})
        window.type(field, text);
    window.click(60);
    window.run([this](ui::ScriptedWindow&) {
        EXPECT_EQ(temp.read("ftp.dat"),
                  "ftphost = ftp.example.org\r\nftpuser = anna\r\nftppass = geheim\r\n");
    });
    window.click(61);
    window.run([](ui::ScriptedWindow& w) {
        for (ui::ControlId id : {57, 58, 59})
            EXPECT_EQ(w.text(id), "") << id;
    });
    window.run([this](ui::ScriptedWindow&) {
        // "Löschen" alone leaves the file as it was.
        EXPECT_EQ(temp.read("ftp.dat"),
                  "ftphost = ftp.example.org\r\nftpuser = anna\r\nftppass = geheim\r\n");
    });
    window.click(60);
    runScript();
    EXPECT_EQ(temp.read("ftp.dat"), "ftphost = \r\nftpuser = \r\nftppass = \r\n");

    ui::ScriptedWindow next(std::string(kWindowTitle), kClientWidth, kClientHeight);
    Program restarted(next, options());
    startProgram(restarted);
    for (ui::ControlId id : {57, 58, 59})
        EXPECT_EQ(next.text(id), "") << id;
}

} // namespace
} // namespace pf::app::testing
