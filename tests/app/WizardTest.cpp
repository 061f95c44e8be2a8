// "Weiter" and "Zurück": the checks of the save folder, the messages, the
// step switching and the Delete shortcut on each step.

#include "AppFixture.h"

#include "app/ControlTable.h"
#include "app/Wizard.h"

namespace pf::app::testing {
namespace {

// One press of Weiter: the rows added to list 4, the text typed into folder field 29, the message
// expected (its title and text joined by ": "), and the step and field 29 afterwards.
struct NextCase {
    const char* name;
    int rows;
    const char* folder;
    const char* message; // "" for none
    WizardStep step;
    const char* folderAfter;
};

// Only a folder beginning with "/" passes; a missing final slash is appended, so "/tmp/galerie"
// becomes "/tmp/galerie/". With no rows the picture message comes even without a folder, and the
// folder stays as typed.
const NextCase kNextCases[] = {
    {"empty list", 0, "/tmp/galerie/", "Fehler: Sie haben keine Bilder geladen!", WizardStep::Step1,
     "/tmp/galerie/"},
    {"empty list and no folder", 0, "", "Fehler: Sie haben keine Bilder geladen!",
     WizardStep::Step1, ""},
    {"absolute folder", 2, "/tmp/galerie/", "", WizardStep::Step2, "/tmp/galerie/"},
    {"the root", 1, "/", "", WizardStep::Step2, "/"},
    {"missing final slash: added, and on", 1, "/tmp/galerie", "", WizardStep::Step2,
     "/tmp/galerie/"},
    {"two leading slashes", 1, "//tmp/galerie", "", WizardStep::Step2, "//tmp/galerie/"},
    {"relative folder", 1, "galerie/", "Fehler: Der Speicherpfad wurde nicht angegeben!",
     WizardStep::Step1, "galerie/"},
    {"no folder", 1, "", "Fehler: Der Speicherpfad wurde nicht angegeben!", WizardStep::Step1, ""},
    {"drive letter", 1, "C:\\Bilder\\", "Fehler: Der Speicherpfad wurde nicht angegeben!",
     WizardStep::Step1, "C:\\Bilder\\"},
    {"blank before the slash", 1, " /tmp/", "Fehler: Der Speicherpfad wurde nicht angegeben!",
     WizardStep::Step1, " /tmp/"},
};

TEST_F(AppTest, NextChecksPicturesAndSaveFolder)
{
    for (const NextCase& c : kNextCases) {
        SCOPED_TRACE(c.name);
        // A window and session of their own for each case, so one case's rows, folder and step
        // never reach the next.
        ui::ScriptedWindow fresh(std::string(kWindowTitle), kClientWidth, kClientHeight);
        Program session(fresh, options());
        startProgram(session);
        for (int i = 0; i < c.rows; ++i)
            fresh.addRow(4, {"bild.jpg", "1.00"});
        fresh.type(29, c.folder);
        fresh.click(45);
        // Queued ahead of the event loop, so the message box the click opens is answered with OK.
        if (*c.message)
            fresh.answerMessage(ui::MessageAnswer::Ok);
        // The scripted rows, typing, click and answer play out here, in the order they were given.
        runEventLoop(session);

        std::vector<std::string> shown;
        for (const auto& message : fresh.messages())
            shown.push_back(message.title + ": " + message.text);
        EXPECT_EQ(shown,
                  *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        EXPECT_EQ(session.step, c.step);
        EXPECT_EQ(fresh.text(29), c.folderAfter);
        // Step 2 shows control 49 and turns the Delete shortcut off; staying on step 1 keeps the
        // shortcut on.
        EXPECT_EQ(fresh.isVisible(49), c.step == WizardStep::Step2);
        EXPECT_EQ(fresh.deleteShortcut(), c.step == WizardStep::Step1);
    }
}

TEST_F(AppTest, TheFolderTheTooltipSuggestsIsOneNextAccepts)
{
    start();
    addRows(1);
    const std::string tip = window.tooltip(9);
    const std::string lead = "Bitte Pfad angeben zb. ";
    // rfind at position 0 is a prefix check: it returns 0 only when the tooltip starts with lead.
    ASSERT_EQ(tip.rfind(lead, 0), 0u) << tip;
    window.type(29, tip.substr(lead.size()));
    window.click(45);
    runScript();
    EXPECT_TRUE(window.messages().empty());
    EXPECT_EQ(program.step, WizardStep::Step2);
}

TEST_F(AppTest, StepTwoShowsItsControlsAndHidesStepOne)
{
    start();
    goToStep2With("/tmp/galerie/");
    runScript();
    ASSERT_EQ(program.step, WizardStep::Step2);
    for (const ControlRow& row : mainWindowControls()) {
        SCOPED_TRACE("control " + std::to_string(row.id));
        // Every table row is visible exactly when its step is Two or Both; the rows of
        // FormStep::One are hidden.
        const bool shown = row.step == FormStep::Two || row.step == FormStep::Both;
        EXPECT_EQ(window.isVisible(row.id), shown);
    }
    EXPECT_TRUE(window.isEnabled(46));
    EXPECT_TRUE(window.isEnabled(10));
    EXPECT_FALSE(window.isEnabled(45));
}

TEST_F(AppTest, BackShowsStepOneAsItWas)
{
    start();
    goToStep2With("/tmp/galerie/");
    window.click(46);
    runScript();
    ASSERT_EQ(program.step, WizardStep::Step1);
    for (const ControlRow& row : mainWindowControls()) {
        SCOPED_TRACE("control " + std::to_string(row.id));
        // The preview comes back only when it shows a previewed picture; the
        // "too wide" label never comes back by itself.
        const bool shown = (row.step == FormStep::One || row.step == FormStep::Both) &&
                           row.id != 17 && row.id != 19;
        EXPECT_EQ(window.isVisible(row.id), shown);
    }
    // Back disables 46 and enables 45 again, the reverse of what step 2 set.
    EXPECT_FALSE(window.isEnabled(46));
    EXPECT_TRUE(window.isEnabled(45));
    EXPECT_FALSE(window.isEnabled(98)); // back with the state it had
    EXPECT_TRUE(window.deleteShortcut());
}

TEST_F(AppTest, PreviewComesBackWithStepOneWhenItShowsAPicture)
{
    start();
    // Set before going forward: it marks the preview as showing a picture, the condition under
    // which Back brings control 17 back.
    program.state.previewVisible = true;
    goToStep2With("/tmp/galerie/");
    // run queues this check among the scripted actions, so it sees step 2 before the back click.
    window.run([](ui::ScriptedWindow& w) { EXPECT_FALSE(w.isVisible(17)); });
    window.click(46);
    runScript();
    EXPECT_TRUE(window.isVisible(17));
}

// Rows bild0 to bild2 go into list 4; on step 1 Delete removes the selected row 1 (bild1); on step
// 2 Delete and the panel's save leave row 0 in place, so bild0 and bild2 remain.
TEST_F(AppTest, DeleteRemovesRowsOnStepOneOnly)
{
    start();
    addRows(3);
    window.click(45); // empty save folder: a message, still step 1
    window.answerMessage(ui::MessageAnswer::Ok);
    // Set through run so the selection happens after the message is answered and before the Delete
    // press.
    window.run([](ui::ScriptedWindow& w) { w.setSelectedIndex(4, 1); });
    window.pressDelete();
    window.pressDelete(); // no row selected any more: nothing
    window.type(29, "/tmp/galerie/");
    window.click(45);
    window.run([](ui::ScriptedWindow& w) { w.setSelectedIndex(4, 0); });
    window.pressDelete();
    window.pressDelete(); // off on step 2
    window.click(53);
    window.click(60); // the panel's "Speichern" leaves the list alone
    runScript();
    EXPECT_EQ(program.step, WizardStep::Step2);
    ASSERT_EQ(window.itemCount(4), 2);
    EXPECT_EQ(window.cell(4, 0, 0), "bild0.jpg");
    EXPECT_EQ(window.cell(4, 1, 0), "bild2.jpg");
}

} // namespace
} // namespace pf::app::testing
