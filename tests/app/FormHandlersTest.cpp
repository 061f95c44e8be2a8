// The form's own handlers: save folder, colours, style sheet, spins, About
// picture and web link.

#include "AppFixture.h"

#include "app/FormHandlers.h"

#include <functional>

namespace pf::app::testing {
namespace {

using Dialog = ui::ScriptedWindow::DialogKind;

// Each component becomes two upper-case hex digits, padded with a zero: 10 gives 0A, 171 gives AB,
// 255 gives FF, so {10, 171, 255} is "#0AABFF".
TEST(ColourToHtml, TwoUpperCaseDigitsPerComponent)
{
    EXPECT_EQ(colourToHtml({255, 128, 0}), "#FF8000");
    EXPECT_EQ(colourToHtml({0, 0, 0}), "#000000");
    EXPECT_EQ(colourToHtml({10, 171, 255}), "#0AABFF");
}

TEST_F(AppTest, OutputFolderChooserFillsTheField)
{
    start();
    window.answerFolder("/home/anna/Bilder");
    // Each click uses the answer queued just before it, so this click takes "/home/anna/Bilder"
    // and the later one takes "/".
    window.click(9);
    // This check runs mid-script, between the two clicks, and shows that a slash is appended to
    // the chosen folder.
    window.run([](ui::ScriptedWindow& w) { EXPECT_EQ(w.text(29), "/home/anna/Bilder/"); });
    window.answerFolder("/");
    window.click(9);
    runScript();
    // A folder that already ends in a slash gets no second one: "/" stays "/".
    EXPECT_EQ(window.text(29), "/");
    // One dialog is recorded per click, so both chooser openings must appear.
    ASSERT_EQ(window.dialogs().size(), 2u);
    EXPECT_EQ(window.dialogs()[0].kind, Dialog::Folder);
    EXPECT_EQ(window.dialogs()[0].title, "Verzeichnis");
}

TEST_F(AppTest, ColourChoosersSetTheColourTextsAndSwatches)
{
    start();
    window.answerColour(imaging::Rgb{255, 0, 0});
    window.click(11);
    window.answerColour(imaging::Rgb{255, 128, 0});
    window.click(16);
    runScript();
    // The state holds each colour as HTML text in the colourToHtml form, so {255, 128, 0} is
    // stored as "#FF8000".
    EXPECT_EQ(program.state.backgroundColour, "#FF0000");
    EXPECT_EQ(program.state.textColour, "#FF8000");
    EXPECT_EQ(window.swatchColour(13), (imaging::Rgb{255, 0, 0}));
    EXPECT_EQ(window.swatchColour(16), (imaging::Rgb{255, 128, 0}));
    // Every chooser opens at black, whatever colour is current.
    for (const auto& dialog : window.dialogs())
        EXPECT_EQ(dialog.startColour, (imaging::Rgb{0, 0, 0}));
}

TEST_F(AppTest, CancelledColourChooserKeepsTheColour)
{
    start();
    // A cancelled chooser is scripted as an empty optional.
    window.answerColour(std::nullopt);
    window.click(13);
    window.answerColour(imaging::Rgb{0, 0, 255});
    window.click(15);
    window.answerColour(std::nullopt);
    // A second cancel keeps the blue chosen just before; it does not return to the start colour.
    window.click(15);
    runScript();
    // The lower-case start value stays as it was, which shows that a cancel writes nothing back,
    // not even a reformatted copy.
    EXPECT_EQ(program.state.backgroundColour, "#ffffff");
    EXPECT_EQ(window.swatchColour(13), (imaging::Rgb{255, 255, 255}));
    EXPECT_EQ(program.state.textColour, "#0000FF");
    EXPECT_EQ(window.swatchColour(16), (imaging::Rgb{0, 0, 255}));
}

// Whatever the user had chosen before stays when a chooser is cancelled: the
// list with its mode and folder, the save folder, the style sheet.
TEST_F(AppTest, CancelledChoosersChangeNothing)
{
    temp.makeFolder("quelle");
    temp.write("quelle/a.jpg", "a");
    temp.write("quelle/b.png", "b");
    temp.write("einzeln.jpg", "c");
    struct Case {
        const char* chooser;
        // When it is set, the list is first filled by picking one file, so the source folder is
        // expected to be empty.
        bool singleFiles; // the list came from "Bilder:" rather than "Verzeichnis:"
        std::function<void(ui::ScriptedWindow&)> cancel;
    } const cases[] = {
        {"Verzeichnis:", false,
         [](ui::ScriptedWindow& w) {
             w.answerFolder(std::nullopt);
             w.click(6);
         }},
        {"Verzeichnis: over picked files", true,
         [](ui::ScriptedWindow& w) {
             w.answerFolder(std::nullopt);
             w.click(6);
         }},
        {"Bilder:", false,
         [](ui::ScriptedWindow& w) {
             // The file-list chooser signals a cancel with an empty list rather than an empty
             // optional.
             w.answerFiles({});
             w.click(14);
         }},
        {"save folder", false,
         [](ui::ScriptedWindow& w) {
             w.answerFolder(std::nullopt);
             w.click(9);
         }},
        {"style sheet", false,
         [](ui::ScriptedWindow& w) {
             w.click(45);
             w.answerFile(std::nullopt);
             w.click(65);
         }},
    };
    // Each case builds its own window and Program, so no state is carried over from an earlier
    // case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chooser);
        ui::ScriptedWindow w(std::string(kWindowTitle), kClientWidth, kClientHeight);
        Program p(w, options());
        startProgram(p);
        // Everything is chosen first (list, save folder, style sheet) and only then is the case's
        // chooser cancelled, so each expectation below checks what was there before.
        if (c.singleFiles) {
            w.answerFiles({temp / "einzeln.jpg"});
            w.click(14);
        } else {
            w.answerFolder(temp / "quelle");
            w.click(6);
        }
        w.type(29, "/home/anna/Galerie/");
        w.click(45);
        w.answerFile("/home/anna/stil.css");
        w.click(65);
        w.click(46);
        c.cancel(w);
        // The scripted actions run only here, in this order, inside the program's event loop.
        runEventLoop(p);

        EXPECT_EQ(w.itemCount(4), c.singleFiles ? 1 : 2);
        EXPECT_EQ(w.cell(4, 0, 0), c.singleFiles ? "einzeln.jpg" : "a.jpg");
        EXPECT_EQ(p.state.sourceMode,
                  c.singleFiles ? gallery::SourceMode::SingleFiles : gallery::SourceMode::Folder);
        // In single-file mode the source folder is empty; in folder mode it is the chosen path
        // with a trailing slash.
        EXPECT_EQ(p.state.sourceFolder, c.singleFiles ? "" : temp / "quelle/");
        EXPECT_EQ(w.text(29), "/home/anna/Galerie/");
        EXPECT_EQ(w.text(64), "/home/anna/stil.css");
        EXPECT_EQ(p.state.styleSheetPath, "/home/anna/stil.css");
        EXPECT_TRUE(p.state.useStyleSheet);
        // Every queued answer must have been consumed. Otherwise a cancel could have gone unused
        // and the test would pass without testing anything.
        EXPECT_TRUE(w.unansweredDialogs().empty());
        // The streamed front() is evaluated only when the expectation fails, that is, only when
        // the list is not empty.
        EXPECT_TRUE(w.droppedActions().empty()) << w.droppedActions().front();
    }
}

TEST_F(AppTest, StyleSheetChooserTakesOneCssFile)
{
    start();
    goToStep2With("/tmp/galerie/");
    window.answerFile("/home/anna/stil.css");
    window.click(65);
    runScript();
    EXPECT_EQ(window.text(64), "/home/anna/stil.css");
    EXPECT_EQ(program.state.styleSheetPath, "/home/anna/stil.css");
    EXPECT_TRUE(program.state.useStyleSheet);
    ASSERT_EQ(window.dialogs().size(), 1u);
    EXPECT_EQ(window.dialogs()[0].kind, Dialog::File);
    EXPECT_EQ(window.dialogs()[0].title, "Css-Datei");
    // The file chooser offers exactly one filter, labelled and matching "*.css".
    EXPECT_EQ(window.dialogs()[0].filter, (ui::FileFilter{"*.css", {"*.css"}}));
}

TEST_F(AppTest, SpinTextsFollowTheirValuesAndTheTableSizeIsSampled)
{
    start();
    goToStep2With("/tmp/galerie/");
    // The checks below show that moving 70 sets the rows and moving 69 sets the columns.
    window.move(70, 9);
    window.move(69, 2);
    window.move(90, 8);
    window.move(50, 5);
    window.run([this](ui::ScriptedWindow&) {
        EXPECT_EQ(program.state.rows, 9);
        EXPECT_EQ(program.state.columns, 2);
    });
    // An empty text is left alone while the user types. Once the script ends, it shows the value
    // again, as checked below.
    window.type(50, ""); // emptied to type a new number: left alone while typing
    window.run([](ui::ScriptedWindow& w) { EXPECT_EQ(w.text(50), ""); });
    // Typed text beyond the range is clamped, so "12" becomes the value 10 and the text then
    // follows the value.
    window.type(69, "12"); // beyond the range: the value stops at 10
    runScript();
    EXPECT_EQ(window.text(70), "9");
    EXPECT_EQ(window.text(90), "8");
    // Left empty, it shows the number the build will use again.
    EXPECT_EQ(window.text(50), "5");
    EXPECT_EQ(window.value(50), 5);
    EXPECT_EQ(window.text(69), "10");
    EXPECT_EQ(window.value(69), 10);
}

TEST_F(AppTest, AboutShowsThePictureForThreeSeconds)
{
    start();
    window.click(47);
    runScript();
    ASSERT_EQ(window.picturesShown().size(), 1u);
    EXPECT_EQ(window.picturesShown()[0].width, 250);
    EXPECT_EQ(window.picturesShown()[0].height, 200);
    EXPECT_EQ(window.picturesShown()[0].duration, std::chrono::milliseconds(3000));
    // The window must be enabled again once the picture has been shown.
    EXPECT_TRUE(window.isWindowEnabled());
}

TEST_F(AppTest, LinkButtonOpensTheFirstHelpPageThatExistsOrSaysItIsMissing)
{
    temp.write("Hilfe Seite.html", "<p>Hilfe</p>");
    temp.makeFolder("ordner.html");
    struct Case {
        std::vector<std::string> candidates;
        std::string opened; // empty: the message instead
        const char* reason;
    } const cases[] = {
        {{temp / "fehlt.html", temp / "Hilfe Seite.html"},
         "file://" + temp.path() + "Hilfe%20Seite.html",
         "a missing page is passed over; the blank is encoded"},
        {{temp / "ordner.html", "Hilfe Seite.html"}, "", "a folder or a relative name is no page"},
        {{}, "", "no place to look"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        ui::ScriptedWindow linkWindow(std::string(kWindowTitle), kClientWidth, kClientHeight);
        ProgramOptions chosen = options();
        chosen.helpPages = c.candidates;
        Program linkProgram(linkWindow, chosen);
        startProgram(linkProgram);
        // The link's text is set at start-up, before any click.
        EXPECT_EQ(linkWindow.text(104), kHelpLinkText);
        linkWindow.click(104);
        runEventLoop(linkProgram);
        if (c.opened.empty()) {
            EXPECT_TRUE(linkWindow.openedAddresses().empty());
            // Exactly one message tells the user that no page was found.
            EXPECT_EQ(linkWindow.messages().size(), 1u);
        } else {
            EXPECT_EQ(linkWindow.openedAddresses(), std::vector<std::string>{c.opened});
            EXPECT_TRUE(linkWindow.messages().empty());
        }
    }
}

} // namespace
} // namespace pf::app::testing
