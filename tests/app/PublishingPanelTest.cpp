// The publishing panel: enabling by check box 53, fields that empty when
// entered, "Speichern" and "Löschen".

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

TEST_F(AppTest, FieldsEmptyOnceEachTimeTheyAreEntered)
{
    temp.write("ftp.dat", "ftphost = alt.example.org\r\nftpuser = anna\r\nftppass = geheim\r\n");
    start();
    goToStep2With("/tmp/galerie/");
    window.click(53);
    window.focus(57);
    window.run([](ui::ScriptedWindow& w) {
        EXPECT_EQ(w.text(57), "");
        EXPECT_EQ(w.text(58), "anna");
    });
    window.type(57, "ftp.example.org"); // the field keeps the focus: the text stays
    window.run([](ui::ScriptedWindow& w) { EXPECT_EQ(w.text(57), "ftp.example.org"); });
    window.focus(59);
    window.run([](ui::ScriptedWindow& w) {
        EXPECT_EQ(w.text(57), "ftp.example.org");
        EXPECT_EQ(w.text(59), "");
    });
    window.focus(57); // entered again: emptied again
    runScript();
    EXPECT_EQ(window.text(57), "");
    EXPECT_EQ(window.text(58), "anna");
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
    // Entering a field empties it; what is typed then stays.
    for (const auto& [field, text] :
         {std::pair{57, "ftp.example.org"}, {58, "anna"}, {59, "geheim"}}) {
        window.focus(field);
        window.type(field, text);
    }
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

} // namespace
} // namespace pf::app::testing
