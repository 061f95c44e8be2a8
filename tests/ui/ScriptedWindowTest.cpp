// What only the scripted backend has: its queue rules and its records.

#include "ui/scripted/ScriptedWindow.h"

#include <gtest/gtest.h>

namespace pf::ui {
namespace {

using namespace std::chrono_literals;

// Every test starts with a shown window holding button 1 captioned Los, empty field 2 and
// drop-down 3 with the items a and b.
class Scripted : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.createControl(
            1, ControlSpec(ControlKind::Button, {0, 0, 80, 20}).withText("Los")));
        ASSERT_TRUE(window.createControl(2, ControlSpec(ControlKind::Field, {0, 30, 80, 20})));
        ASSERT_TRUE(window.createControl(
            3, ControlSpec(ControlKind::DropDownList, {0, 60, 80, 100}).withItems({"a", "b"})));
        window.show();
    }
    ScriptedWindow window{"Titel", 684, 600};
};

// All five actions are ones a user could not do, the click on the drop-down included, so each is
// dropped and recorded. With the queue then empty, waitEvent gives a close request and marks the
// script as ended.
TEST_F(Scripted, ActionsTheUserCouldNotDoAreDroppedAndRecorded)
{
    window.setEnabled(1, false);
    window.click(1);
    window.click(42);
    window.type(1, "x");
    window.choose(3, 5);
    window.click(3);
    EXPECT_EQ(window.waitEvent(), Event::closeRequest());
    EXPECT_TRUE(window.scriptEnded());
    EXPECT_EQ(window.droppedActions().size(), 5u);
}

TEST_F(Scripted, OnlyAListViewTakesDroppedFiles)
{
    ASSERT_TRUE(window.createControl(
        4, ControlSpec(ControlKind::ListView, {100, 0, 200, 100}).withColumns({{"Name", 100}})));
    // The button takes no drops, so only the list view's drop becomes an event, and the refusal is
    // recorded with the control's number.
    window.dropFiles(1, {"/tmp/a.jpg"});
    window.dropFiles(4, {"/tmp/a.jpg", "/tmp/ordner"});
    EXPECT_EQ(window.waitEvent(), Event::filesDropped(4, {"/tmp/a.jpg", "/tmp/ordner"}));
    EXPECT_EQ(window.droppedActions(),
              std::vector<std::string>{"action on control 1: takes no drops"});
}

// Typing into the field reports its focus first, then the change. The step runs after the typing
// and before the choice, and a queued close request does not count as the end of the script.
TEST_F(Scripted, ActionsAndStepsRunInQueueOrder)
{
    std::vector<std::string> seen;
    window.type(2, "Hallo");
    window.run([&](ScriptedWindow& w) { seen.push_back("step sees " + w.text(2)); });
    window.choose(3, 1);
    window.requestClose();

    EXPECT_EQ(window.waitEvent(), Event::onControl(2, ControlEventType::FocusGained));
    EXPECT_EQ(window.waitEvent(), Event::onControl(2));
    EXPECT_EQ(window.waitEvent(), Event::onControl(3));
    EXPECT_EQ(seen, std::vector<std::string>{"step sees Hallo"});
    EXPECT_EQ(window.text(3), "b");
    EXPECT_EQ(window.waitEvent(), Event::closeRequest());
    EXPECT_FALSE(window.scriptEnded());
}

// After the idle mark, polls and timed waits see nothing more, while the untimed waitEvent runs
// through it and empties the queue.
TEST_F(Scripted, WaitForIdleHoldsActionsBackFromPollsButNotFromTheBlockingWait)
{
    window.click(1);
    window.waitForIdle();
    window.click(1);
    EXPECT_EQ(window.pollEvent(), Event::onControl(1));
    EXPECT_FALSE(window.pollEvent());
    EXPECT_FALSE(window.waitEvent(10ms));
    EXPECT_EQ(window.pendingActions(), 2u);
    EXPECT_EQ(window.waitEvent(), Event::onControl(1));
    EXPECT_EQ(window.pendingActions(), 0u);
}

TEST_F(Scripted, DialogsTakeTheirQueuedAnswersAndAreRecorded)
{
    const FileFilter pictures{"Jpeg,Bitmap und Png", {"*.jpg", "*.bmp", "*.png"}};
    // Answers are queued per dialog kind: the Yes goes to the first question and the Ok message
    // box needs none. The second question, left unanswered, gives false and is recorded as No.
    window.answerMessage(MessageAnswer::Yes);
    window.answerFolder("/home/anna/Bilder/");
    window.answerFiles({"/a/x.jpg", "/b/y.png"});
    window.answerColour(imaging::Rgb{255, 0, 0});

    EXPECT_TRUE(window.askYesNo("Überschreiben?", "Fortfahren?"));
    window.showMessage("Fehler", "Sie haben keine Bilder geladen!");
    EXPECT_FALSE(window.askYesNo("Datei", "nicht beantwortet"));
    // The folder comes back without its trailing slash, and chooseFile, finding no files answer
    // left, is cancelled and listed as unanswered.
    EXPECT_EQ(window.chooseFolder("Verzeichnis", "/"), "/home/anna/Bilder");
    EXPECT_EQ(window.chooseFiles("Wählen Sie einige Dateien aus", pictures),
              (std::vector<std::string>{"/a/x.jpg", "/b/y.png"}));
    EXPECT_EQ(window.chooseColour("Farbe", {0, 0, 0}), (imaging::Rgb{255, 0, 0}));
    EXPECT_FALSE(window.chooseFile("Css-Datei", {"*.css", {"*.css"}}));
    ASSERT_TRUE(window.openAddress("https://example.org/"));
    // An address starting with a dash is refused and does not appear among the opened addresses.
    EXPECT_FALSE(window.openAddress("-x"));

    ASSERT_EQ(window.messages().size(), 3u);
    EXPECT_EQ(window.messages()[0].title, "Überschreiben?");
    EXPECT_EQ(window.messages()[1].text, "Sie haben keine Bilder geladen!");
    EXPECT_EQ(window.messages()[1].buttons, MessageButtons::Ok);
    EXPECT_EQ(window.messages()[2].answer, MessageAnswer::No);
    ASSERT_EQ(window.dialogs().size(), 4u);
    EXPECT_EQ(window.dialogs()[0].startFolder, "/");
    EXPECT_EQ(window.dialogs()[1].filter, pictures);
    EXPECT_TRUE(window.dialogs()[3].cancelled);
    EXPECT_EQ(window.unansweredDialogs(),
              (std::vector<std::string>{"message: Datei", "file: Css-Datei"}));
    EXPECT_EQ(window.openedAddresses(), std::vector<std::string>{"https://example.org/"});
}

TEST_F(Scripted, ShownPicturesAreRecordedWithTheirTime)
{
    // The picture is only recorded, with its width and duration, and the window is enabled after
    // the call.
    window.showPictureFor(imaging::Image(250, 200), 3000ms);
    ASSERT_EQ(window.picturesShown().size(), 1u);
    EXPECT_EQ(window.picturesShown()[0].width, 250);
    EXPECT_EQ(window.picturesShown()[0].duration, 3000ms);
    EXPECT_TRUE(window.isWindowEnabled());
}

} // namespace
} // namespace pf::ui
