// "Galerie erstellen" from the form: the settings snapshot, the lock while
// the build works, cancel, and the events dropped meanwhile.

#include "AppFixture.h"

#include "app/BuildHandler.h"
#include "app/WindowJobHost.h"
#include "imaging/jpeg/JpegCodec.h"
#include "tests/support/FtpTestServer.h"

#include <filesystem>

namespace pf::app::testing {
namespace {

namespace fs = std::filesystem;

// Locked while a build works, given back afterwards.
constexpr ui::ControlId kLocked[] = {93, 25, 53, 63, 64, 65, 69, 70,  72, 33, 34,
                                     4,  6,  9,  11, 88, 92, 91, 50,  46, 47, 89,
                                     90, 66, 67, 68, 73, 76, 75, 102, 7};

// Starts the program only after three 64 x 48 JPEG files exist in "quelle", so every test that
// fills the form sees a list of three pictures: the progress range 0 to 3 and "3 von 3 Bildern"
// come from this count.
class BuildFromFormTest : public AppTest {
protected:
    BuildFromFormTest()
    {
        temp.makeFolder("quelle");
        for (int i = 0; i < 3; ++i) {
            // Each picture sets the first pixel of a different row (row 0, 1 or 2) to 200, so no
            // two of the three files hold the same pixels.
            imaging::Image picture(64, 48);
            picture.row(i)[0] = 200;
            EXPECT_TRUE(imaging::writeJpegFile(temp / ("quelle/bild" + std::to_string(i) + ".jpg"),
                                               picture, 8));
        }
        start();
    }

    // Opens the source folder, names the gallery folder and goes to step 2.
    void fillForm()
    {
        // The folder answer is given before click 6, the button that asks for a folder, so the
        // chooser finds its answer waiting. The gallery folder is then typed into field 29 and
        // click 45 goes on to step 2.
        window.answerFolder(temp / "quelle");
        window.click(6);
        window.type(29, output());
        window.click(45);
    }

    // Ends in "/", so exists() and the expected texts append relative paths directly, e.g.
    // output() + "html/vorsch0.html".
    std::string output() const { return temp / "galerie/"; }
    bool exists(const std::string& path) const { return fs::exists(output() + path); }
};

TEST_F(BuildFromFormTest, BuildLocksTheFormAndRestoresIt)
{
    fillForm();
    window.click(7);
    // The callback is queued to run while the build works; the checks after runScript() see the
    // form once the build has ended.
    window.run([](ui::ScriptedWindow& w) {
        // In the middle of the build: the window takes events only for cancel.
        for (ui::ControlId id : kLocked)
            EXPECT_FALSE(w.isEnabled(id)) << id;
        EXPECT_TRUE(w.isEnabled(10));
        ASSERT_TRUE(w.hasControl(35));
        EXPECT_TRUE(w.isVisible(35));
        EXPECT_EQ(w.bounds(35), (ui::Rect{120, 540, 220, 20}));
        // A range of 0 to 3 is one step per picture of the three written by the fixture.
        EXPECT_EQ(w.range(35), (std::pair{0, 3}));
        EXPECT_TRUE(w.text(35).ends_with(" von 3 Bildern")) << w.text(35);
    });
    // Waits until the build is idle, then queues "No" for the closing "Datei" question;
    // runScript() runs the loop until the script's end closes the window.
    window.waitForIdle();
    window.answerMessage(ui::MessageAnswer::No); // "Datei": do not open the gallery
    runScript();

    // The output folder was empty before, so all three pictures count as newly made and none as
    // taken over unchanged; the lines of the text are joined with "\r".
    EXPECT_EQ(messageTexts(),
              std::vector<std::string>{"Datei: Erstellung abgeschlossen!\r3 Bilder neu erstellt, "
                                       "0 unverändert übernommen.\rAdresse: file://" +
                                       output() +
                                       "html/vorsch0.html\rMöchten Sie sich die Galerie ansehen?"});
    // Afterwards every locked control is enabled again and cancel (10) is disabled. The hidden
    // progress control 35 keeps its last value and text.
    for (ui::ControlId id : kLocked)
        EXPECT_TRUE(window.isEnabled(id)) << id;
    EXPECT_FALSE(window.isEnabled(10));
    EXPECT_FALSE(window.isVisible(35));
    EXPECT_EQ(window.value(35), 3);
    EXPECT_EQ(window.text(35), "3 von 3 Bildern");
    for (const char* file : {"bilder/img0.jpg", "bilder/imgklein2.jpg", "bilder/view2.html",
                             "html/vorsch0.html", "bilder/img0-2x.jpg", "index.html"})
        EXPECT_TRUE(exists(file)) << file;
    // Answering "No" opens no address; the next test answers "Yes" and expects exactly one.
    EXPECT_TRUE(window.openedAddresses().empty());
}

TEST_F(BuildFromFormTest, YesOpensTheFinishedGallery)
{
    fillForm();
    window.click(7);
    window.waitForIdle();
    window.answerMessage(ui::MessageAnswer::Yes);
    runScript();
    EXPECT_EQ(window.openedAddresses(),
              std::vector<std::string>{"file://" + output() + "html/vorsch0.html"});
}

TEST_F(BuildFromFormTest, CancelStopsBeforeTheNextPicture)
{
    fillForm();
    window.click(7);
    // Cancel is clicked before the build has had time to make a picture. The test expects the
    // "bilder" folder to exist without img0.jpg or any page, and no message, not even the "Datei"
    // question.
    window.click(10);
    window.waitForIdle();
    runScript();

    EXPECT_TRUE(window.messages().empty());
    EXPECT_TRUE(fs::is_directory(output() + "bilder"));
    EXPECT_FALSE(exists("bilder/img0.jpg"));
    EXPECT_FALSE(exists("html/vorsch0.html"));
    for (ui::ControlId id : kLocked)
        EXPECT_TRUE(window.isEnabled(id)) << id;
    EXPECT_FALSE(window.isEnabled(10));
    EXPECT_FALSE(window.isVisible(35));
}

TEST_F(BuildFromFormTest, OtherEventsDuringTheBuildAreDropped)
{
    fillForm();
    window.click(7);
    // The close request arrives while the build works; the later run() callback still executes,
    // which proves the program went on. Only one action is expected in droppedActions.
    window.requestClose(); // taken while the build works, and dropped
    window.waitForIdle();
    window.answerMessage(ui::MessageAnswer::No);
    window.click(10); // "Abbrechen" is off again once the build has ended
    bool stillRunning = false;
    window.run([&stillRunning](ui::ScriptedWindow&) { stillRunning = true; });
    runScript();
    EXPECT_TRUE(stillRunning);
    EXPECT_TRUE(exists("html/vorsch0.html"));
    EXPECT_EQ(window.messages().size(), 1u);
    EXPECT_EQ(window.droppedActions().size(), 1u);
}

TEST_F(BuildFromFormTest, EarlierGalleryIsReplacedOnlyAfterYes)
{
    // A file left from an earlier gallery makes the build ask "Überschreiben?". "No" keeps
    // alt.html, creates no "bilder" folder and leaves build (7) and the list (4) enabled.
    fs::create_directories(output() + "html");
    temp.write("galerie/html/alt.html", "alt");
    fillForm();
    window.click(7);
    window.answerMessage(ui::MessageAnswer::No); // "Überschreiben?"
    runScript();
    ASSERT_EQ(window.messages().size(), 1u);
    EXPECT_EQ(window.messages()[0].title, "Überschreiben?");
    EXPECT_TRUE(exists("html/alt.html"));
    EXPECT_FALSE(exists("bilder"));
    EXPECT_TRUE(window.isEnabled(7));
    EXPECT_TRUE(window.isEnabled(4));
}

TEST_F(BuildFromFormTest, PublishingSendsTheGalleryWithTheLoginOfThePanel)
{
    publish::testing::FtpTestServer server;
    ASSERT_TRUE(server.started());
    fillForm();
    window.click(53);
    // Control 53 switches publishing on, and index 2 of list 112 picks plain FTP. Host, user and
    // password of the test server go into fields 57 to 59, each one focused before the text is
    // typed.
    window.choose(112, 2); // plain FTP: the test server speaks no TLS
    for (const auto& [field, text] :
         {std::pair{57, server.hostText()}, {58, server.user()}, {59, server.password()}}) {
        window.focus(field);
        window.type(field, text);
    }
    window.click(7);
    window.waitForIdle();
    window.answerMessage(ui::MessageAnswer::Ok); // "Meldung:"
    window.answerMessage(ui::MessageAnswer::No); // "Datei"
    runScript();

    // Three messages in order: the "Hinweis" about unencrypted FTP, the upload notice and the
    // "Datei" question.
    ASSERT_EQ(window.messages().size(), 3u) << ::testing::PrintToString(messageTexts());
    EXPECT_EQ(window.messages()[0].title, "Hinweis"); // FTP is unencrypted
    EXPECT_EQ(messageTexts()[1], "Meldung:: Die Dateien werden jetzt Hochgeladen!");
    EXPECT_EQ(window.messages()[2].title, "Datei");
    for (const char* file : {"html/vorsch0.html", "bilder/img2.jpg", "bilder/view0.html"})
        EXPECT_TRUE(fs::exists(server.root() + file)) << file;
    // The status line keeps the last file; both upload controls are hidden.
    EXPECT_EQ(window.text(80).rfind("Upload :", 0), 0u) << window.text(80);
    EXPECT_FALSE(window.isVisible(80));
    EXPECT_FALSE(window.isVisible(79));
}

// The same gallery built and published again: nothing is sent, no file is
// named, and the end says how many files were left as they are.
TEST_F(BuildFromFormTest, PublishingAnUnchangedGalleryAgainSendsNothing)
{
    publish::testing::FtpTestServer server;
    ASSERT_TRUE(server.started());
    fillForm();
    window.click(53);
    window.choose(112, 2); // plain FTP: the test server speaks no TLS
    for (const auto& [field, text] :
         {std::pair{57, server.hostText()}, {58, server.user()}, {59, server.password()}}) {
        window.focus(field);
        window.type(field, text);
    }
    window.click(7);
    window.waitForIdle();
    // Only questions take answers; messages with OK alone close themselves.
    window.answerMessage(ui::MessageAnswer::No); // "Datei"
    std::string lastStatus;
    std::size_t stored = 0;
    std::size_t galleryFiles = 0;
    // Runs between the two builds: it records the status line, the number of files the server
    // stored, and the gallery's regular files in "bilder" and "html" plus index.html. That total
    // is the count the second publish must report as unchanged.
    window.run([&](ui::ScriptedWindow& w) {
        lastStatus = w.text(80);
        stored = server.storedFiles().size();
        for (const char* folder : {"bilder", "html"})
            for (const auto& entry : fs::directory_iterator(output() + folder))
                galleryFiles += entry.is_regular_file() ? 1 : 0;
        ++galleryFiles; // the root page index.html
    });
    window.click(7);
    window.waitForIdle();
    window.answerMessage(ui::MessageAnswer::Yes); // "Überschreiben?"
    window.answerMessage(ui::MessageAnswer::No);  // "Datei"
    runScript();

    // The first build and publish give three messages. The second round brings the count to seven,
    // and its sixth message (index 5) names the unchanged files.
    ASSERT_EQ(window.messages().size(), 7u) << ::testing::PrintToString(messageTexts());
    EXPECT_EQ(messageTexts()[5], "Meldung:: " + std::to_string(galleryFiles) +
                                     " Dateien waren unverändert und nicht erneut gesendet.");
    EXPECT_GT(stored, 0u);
    // The number of files stored on the server is unchanged, so nothing was sent the second time.
    // The status line also still shows what the first upload left, so no file was named.
    EXPECT_EQ(server.storedFiles().size(), stored);
    EXPECT_EQ(window.text(80), lastStatus);
}

TEST_F(AppTest, WindowHostShowsTheUploadOnItsControls)
{
    start();
    // The host is driven directly, without a build. The progress bar (79) is shown starting at 0,
    // the status line (80) is shown once it gets text, and hideUploadControls() hides both.
    WindowJobHost host(window);
    host.showUploadProgress();
    EXPECT_TRUE(window.isVisible(79));
    EXPECT_EQ(window.value(79), 0);
    host.setStatusText("Upload :img0.jpg");
    host.setProgress(40);
    EXPECT_EQ(window.text(80), "Upload :img0.jpg");
    EXPECT_TRUE(window.isVisible(80));
    EXPECT_EQ(window.value(79), 40);
    host.hideUploadControls();
    EXPECT_FALSE(window.isVisible(79));
    EXPECT_FALSE(window.isVisible(80));
}

TEST_F(AppTest, SettingsSnapshotReadsEveryOptionOfTheForm)
{
    start();
    // Form controls are set directly, and program.state fills in the values the form does not
    // hold: rows, columns, font size, colours and style sheet.
    window.setText(27, "Urlaub");
    window.setText(28, "Erste Zeile\nzweite");
    window.setText(29, "/tmp/galerie/");
    window.setSelectedIndex(33, 4);
    window.setSelectedIndex(34, 2);
    window.setSelectedIndex(32, 1);
    window.setChecked(86, true);
    window.setValue(50, 3);
    window.setChecked(88, false);
    window.setChecked(91, false);
    window.setChecked(92, false);
    window.setChecked(93, true);
    window.setValue(72, 2);
    window.setChecked(102, true);
    window.setChecked(53, true);
    window.setSelectedIndex(106, 2); // "Klassisch"
    window.setSelectedIndex(108, 1); // "Aufnahmedatum"
    window.setChecked(109, true);
    program.state.rows = 3;
    program.state.columns = 5;
    program.state.descriptionFontSize = "6";
    program.state.backgroundColour = "#FF0000";
    program.state.textColour = "#00FF00";
    program.state.styleSheetPath = "/tmp/stil.css";
    program.state.useStyleSheet = true;

    const gallery::GallerySettings settings = gallerySettingsFromForm(program);
    EXPECT_EQ(settings.title, "Urlaub");
    // Line breaks typed as "\n" reach the settings as "\r\n".
    EXPECT_EQ(settings.description, "Erste Zeile\r\nzweite");
    EXPECT_EQ(settings.outputFolder, "/tmp/galerie/");
    EXPECT_EQ(settings.viewSize, gallery::ViewSize::Original);
    EXPECT_EQ(settings.thumbSize, gallery::ThumbSize::W80);
    EXPECT_EQ(settings.descriptionPosition, gallery::DescriptionPosition::Bottom);
    EXPECT_TRUE(settings.descriptionOnAllPages);
    EXPECT_EQ(settings.descriptionFontSize, 6);
    EXPECT_EQ(settings.borderWidth, 3);
    EXPECT_FALSE(settings.keepSmallPictures);
    EXPECT_FALSE(settings.ruleAbove);
    EXPECT_FALSE(settings.ruleBelow);
    EXPECT_TRUE(settings.ruleAsImage);
    EXPECT_EQ(settings.rows, 3);
    EXPECT_EQ(settings.columns, 5);
    EXPECT_EQ(settings.quality, 2);
    EXPECT_EQ(settings.backgroundColour, "#FF0000");
    EXPECT_EQ(settings.textColour, "#00FF00");
    EXPECT_EQ(settings.styleSheetPath, "/tmp/stil.css");
    EXPECT_TRUE(settings.useStyleSheet);
    EXPECT_TRUE(settings.includeRawData);
    EXPECT_TRUE(settings.publish);
    EXPECT_EQ(settings.pageDesign, gallery::PageDesign::Classic);
    EXPECT_EQ(settings.order, gallery::PictureOrder::Date);
    EXPECT_TRUE(settings.keepLocation);
    // A second call reads the form again: index 1 of list 106 gives the modern design.
    window.setSelectedIndex(106, 1);
    EXPECT_EQ(gallerySettingsFromForm(program).pageDesign, gallery::PageDesign::Modern);

    // The form's first states are the defaults of a build.
    ui::ScriptedWindow fresh(std::string(kWindowTitle), kClientWidth, kClientHeight);
    // A second program on its own fresh window uses the same options, so both share temp/ftp.dat.
    // Its untouched form is compared with a default-built GallerySettings.
    Program untouched(fresh, options());
    startProgram(untouched);
    gallery::GallerySettings defaults;
    defaults.outputFolder = "";
    const gallery::GallerySettings first = gallerySettingsFromForm(untouched);
    EXPECT_EQ(first.viewSize, defaults.viewSize);
    EXPECT_EQ(first.thumbSize, defaults.thumbSize);
    EXPECT_EQ(first.descriptionOnAllPages, defaults.descriptionOnAllPages);
    EXPECT_EQ(first.descriptionFontSize, defaults.descriptionFontSize);
    EXPECT_EQ(first.borderWidth, defaults.borderWidth);
    EXPECT_EQ(first.keepSmallPictures, defaults.keepSmallPictures);
    EXPECT_EQ(first.ruleAsImage, defaults.ruleAsImage);
    EXPECT_EQ(first.rows, defaults.rows);
    EXPECT_EQ(first.columns, defaults.columns);
    EXPECT_EQ(first.quality, defaults.quality);
    EXPECT_EQ(first.backgroundColour, "#ffffff");
    EXPECT_EQ(first.textColour, "#000000");
    EXPECT_FALSE(first.includeRawData);
    EXPECT_FALSE(first.publish);
    // "Wie bisher": the gallery in the save folder decides, a new one is modern.
    EXPECT_EQ(first.pageDesign, std::nullopt);
    EXPECT_EQ(first.order, defaults.order);
    EXPECT_EQ(first.keepLocation, defaults.keepLocation);
}

} // namespace
} // namespace pf::app::testing
