// One suite, two backends: every behaviour the application relies on must be
// the same on ScriptedWindow and on the real FltkWindow (driven by real
// mouse and keyboard input on a private X server).

#include "tests/support/XServer.h"
#include "tests/ui/Harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace pf::ui::test {
namespace {

using namespace std::chrono_literals;

// Numbers run from 1 to 22 without gaps, and the first test walks kList through kPanelButton, so a
// new control belongs inside that run; 40, 50 and 99 in the tests lie outside it.
enum Id : ControlId {
    kList = 1,
    kButton,
    kImageButton,
    kSwatch,
    kDropDown,
    kText,
    kPicture,
    kField,
    kMultiLine,
    kPassword,
    kReadOnly,
    kCheckBox,
    kOptionA,
    kOptionB,
    kOptionC,
    kSpin,
    kSlider,
    kProgress,
    kFrame,
    kGroupBox,
    kPanel,
    kPanelButton,
};

// Red rises with x and blue with y over a fixed green of 90, so the picture holds many colours. At
// width 60, x = 30 gives 30 * 255 / 60 = 127, and because x stays below width, red never reaches
// 255.
imaging::Image testPicture(int width, int height)
{
    imaging::Image picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y,
                             {static_cast<std::uint8_t>(x * 255 / width), 90,
                              static_cast<std::uint8_t>(y * 255 / height)});
    return picture;
}

// One control of every kind, laid out without overlaps.
void buildSampleForm(Window& window)
{
    // ASSERT only leaves this lambda, so buildSampleForm keeps going after a failed control and
    // the caller has to check HasFatalFailure.
    auto make = [&](ControlId id, const ControlSpec& controlSpec) {
        ASSERT_TRUE(window.createControl(id, controlSpec)) << "control " << id;
    };
    using K = ControlKind;
    make(kFrame, ControlSpec(K::Frame, {5, 5, 425, 335}));
    make(kList, ControlSpec(K::ListView, {10, 10, 300, 150})
                    .withColumns({{"Dateiname", 150}, {"KB", 60}, {"Höhe", 60}}));
    make(kButton, ControlSpec(K::Button, {320, 10, 100, 24})
                      .withText("Los & weiter")
                      .withStyle(ControlStyle::Default));
    // The 62 by 35 button is slightly larger than the 60 by 32 picture put on it.
    make(kImageButton, ControlSpec(K::ImageButton, {440, 10, 62, 35}));
    window.setPicture(kImageButton, testPicture(60, 32));
    make(kSwatch, ControlSpec(K::ColourSwatch, {520, 15, 15, 15}));
    make(kDropDown, ControlSpec(K::DropDownList, {320, 50, 100, 100})
                        .withItems({"Eins", "Zwei", "90°"})
                        .withValue(1));
    make(kText, ControlSpec(K::Text, {320, 80, 100, 20}).withText("@Größe:"));
    // The image control is made 180 by 180 but takes the 80 by 60 picture's size, as the first
    // test checks.
    make(kPicture, ControlSpec(K::Image, {440, 60, 180, 180}));
    window.setPicture(kPicture, testPicture(80, 60));
    make(kField, ControlSpec(K::Field, {10, 170, 170, 20}).withText("Hallo"));
    make(kMultiLine, ControlSpec(K::Field, {10, 200, 170, 60})
                         .withText("eins\r\nzwei")
                         .withStyle(ControlStyle::MultiLine));
    make(kPassword, ControlSpec(K::Field, {10, 270, 170, 20})
                        .withText("geheim")
                        .withStyle(ControlStyle::Password)
                        .withHint("Kennwort"));
    make(kReadOnly, ControlSpec(K::Field, {10, 300, 170, 20})
                        .withText("nur lesen")
                        .withStyle(ControlStyle::ReadOnly));
    make(kCheckBox, ControlSpec(K::CheckBox, {200, 170, 150, 20}).withText("Prüfen").withChecked());
    // A starts the first group and B, checked, joins it; C starts a second group and is checked in
    // it, so A is the only unchecked option.
    make(kOptionA, ControlSpec(K::Option, {200, 195, 60, 20})
                       .withText("A")
                       .withStyle(ControlStyle::StartsGroup));
    make(kOptionB, ControlSpec(K::Option, {200, 215, 60, 20}).withText("B").withChecked());
    make(kOptionC, ControlSpec(K::Option, {300, 195, 60, 20})
                       .withText("C")
                       .withStyle(ControlStyle::StartsGroup)
                       .withChecked());
    // Spin 1..8 at 3, slider 0..10 at 7, progress 0..100 at 35: the range tests below clamp
    // against these limits.
    make(kSpin, ControlSpec(K::Spin, {200, 245, 50, 20}).withRange(1, 8).withValue(3));
    make(kSlider, ControlSpec(K::Slider, {200, 275, 120, 22}).withRange(0, 10).withValue(7));
    make(kProgress,
         ControlSpec(K::ProgressBar, {200, 310, 200, 10}).withRange(0, 100).withValue(35));
    make(kGroupBox, ControlSpec(K::GroupBox, {440, 250, 230, 90}));
    // The panel fills the bottom 30 pixels of the 400-high client area, and its button's bounds
    // are relative to the panel.
    make(kPanel, ControlSpec(K::Panel, {0, 370, 684, 30}));
    make(kPanelButton, ControlSpec(K::Button, {280, 3, 140, 22})
                           .withText("www.example.org")
                           .withStyle(ControlStyle::Flat)
                           .inPanel(kPanel));
}

class WindowConformance : public ::testing::TestWithParam<Backend> {
protected:
    // HasFatalFailure is needed because make's ASSERT cannot end SetUp. Whatever events showing
    // the window produced are taken and discarded, so each test starts with none pending.
    void SetUp() override
    {
        m_harness = makeHarness(GetParam(), "Prüffenster", 684, 400);
        ASSERT_TRUE(m_harness);
        buildSampleForm(window());
        if (HasFatalFailure())
            return;
        m_harness->showWindow();
        (void)m_harness->eventsSoon();
    }

    Window& window() { return m_harness->window(); }
    Harness& user() { return *m_harness; }

    std::unique_ptr<Harness> m_harness;
};

TEST_P(WindowConformance, ControlsStartInTheStateTheyWereMadeWith)
{
    EXPECT_TRUE(window().isShown());
    EXPECT_EQ(window().title(), "Prüffenster");
    EXPECT_EQ(window().clientArea(), (Rect{0, 0, 684, 400}));

    EXPECT_EQ(window().text(kButton), "Los & weiter");
    EXPECT_EQ(window().text(kText), "@Größe:");
    EXPECT_EQ(window().text(kField), "Hallo");
    EXPECT_EQ(window().text(kMultiLine), "eins\r\nzwei");
    EXPECT_EQ(window().text(kPassword), "geheim");
    EXPECT_EQ(window().text(kReadOnly), "nur lesen");
    EXPECT_EQ(window().text(kDropDown), "Zwei");
    EXPECT_EQ(window().selectedIndex(kDropDown), 1);
    EXPECT_EQ(window().itemCount(kDropDown), 3);
    EXPECT_TRUE(window().isChecked(kCheckBox));
    EXPECT_FALSE(window().isChecked(kOptionA));
    EXPECT_TRUE(window().isChecked(kOptionB));
    EXPECT_TRUE(window().isChecked(kOptionC)) << "a second group keeps its own choice";
    EXPECT_EQ(window().value(kSpin), 3);
    EXPECT_EQ(window().text(kSpin), "3");
    EXPECT_EQ(window().range(kSpin), std::make_pair(1, 8));
    EXPECT_EQ(window().value(kSlider), 7);
    EXPECT_EQ(window().range(kSlider), std::make_pair(0, 10));
    EXPECT_EQ(window().value(kProgress), 35);
    EXPECT_EQ(window().itemCount(kList), 0);
    EXPECT_EQ(window().selectedIndex(kList), -1);
    EXPECT_EQ(window().swatchColour(kSwatch), (imaging::Rgb{255, 255, 255}));
    EXPECT_EQ(window().font(kButton), defaultControlFont());
    EXPECT_EQ(window().bounds(kDropDown), (Rect{320, 50, 100, 100}));
    EXPECT_EQ(window().bounds(kPicture), (Rect{440, 60, 80, 60}))
        << "an image takes its picture's size";
    // Every number from 1 to 22 must exist, be enabled and be visible after building.
    for (ControlId id = kList; id <= kPanelButton; ++id) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(window().hasControl(id));
        EXPECT_TRUE(window().isEnabled(id));
        EXPECT_TRUE(window().isVisible(id));
    }
    // The Delete shortcut starts off.
    EXPECT_FALSE(window().deleteShortcut());
}

TEST_P(WindowConformance, SettersRoundTripAndKeepValuesInsideTheirRange)
{
    window().setText(kButton, "Weiter");
    window().setText(kField, "Grüße, 100 %");
    // Mixed LF, CR and CR LF breaks all come back as CR LF; setting the drop-down's text is
    // ignored, and it keeps showing the selected item.
    window().setText(kMultiLine, "a\nb\rc\r\nd");
    window().setText(kDropDown, "ignored");
    EXPECT_EQ(window().text(kButton), "Weiter");
    EXPECT_EQ(window().text(kField), "Grüße, 100 %");
    EXPECT_EQ(window().text(kMultiLine), "a\r\nb\r\nc\r\nd");
    EXPECT_EQ(window().text(kDropDown), "Zwei");

    struct Case {
        ControlId id;
        int set;
        int expected;
    };
    // Values outside the range are clamped to its nearer end: 11 on the 0..10 slider gives 10, and
    // 0 on the 1..8 spin gives 1.
    const Case values[] = {{kSlider, 11, 10},     {kSlider, -3, 0}, {kProgress, 100, 100},
                           {kProgress, 101, 100}, {kSpin, 0, 1},    {kSpin, 8, 8}};
    for (const Case& c : values) {
        SCOPED_TRACE(testing::Message() << "control " << c.id << " set to " << c.set);
        window().setValue(c.id, c.set);
        EXPECT_EQ(window().value(c.id), c.expected);
    }
    // Setting a spin's value leaves its text, while setting its text moves the value only for a
    // whole number.
    EXPECT_EQ(window().text(kSpin), "3") << "setting a spin's value leaves its text";
    window().setText(kSpin, "5");
    EXPECT_EQ(window().value(kSpin), 5) << "a whole-number text moves the value";
    window().setText(kSpin, "x");
    EXPECT_EQ(window().value(kSpin), 5) << "another text leaves it";
    // The progress bar is at 100 after the cases; a 0..0 range clamps it to 0.
    window().setRange(kProgress, 0, 0);
    EXPECT_EQ(window().value(kProgress), 0);
    EXPECT_EQ(window().range(kProgress), std::make_pair(0, 0));

    window().setSelectedIndex(kDropDown, 2);
    EXPECT_EQ(window().text(kDropDown), "90°");
    // Index 3 is past the three items, so instead of being clamped it clears both the selection
    // and the text.
    window().setSelectedIndex(kDropDown, 3);
    EXPECT_EQ(window().selectedIndex(kDropDown), -1);
    EXPECT_EQ(window().text(kDropDown), "");

    window().setChecked(kCheckBox, false);
    EXPECT_FALSE(window().isChecked(kCheckBox));
    window().setSwatchColour(kSwatch, {255, 128, 0});
    EXPECT_EQ(window().swatchColour(kSwatch), (imaging::Rgb{255, 128, 0}));
    window().setTooltip(kImageButton, "Bitte Pfad angeben zb. C:\\Bilder\\");
    EXPECT_EQ(window().tooltip(kImageButton), "Bitte Pfad angeben zb. C:\\Bilder\\");
    // The font is given back exactly as set, name and all.
    const Font bold{"verdena", 9, true};
    window().setFont(kButton, bold);
    EXPECT_EQ(window().font(kButton), bold);

    window().setEnabled(kButton, false);
    window().setVisible(kField, false);
    EXPECT_FALSE(window().isEnabled(kButton));
    EXPECT_FALSE(window().isVisible(kField));
    window().setTitle("Neu");
    EXPECT_EQ(window().title(), "Neu");
}

TEST_P(WindowConformance, ListRowsFollowAddsRemovalsAndSelection)
{
    EXPECT_EQ(window().addRow(kList, {"a.jpg", "1.50"}), 0);
    // addRow returns the new row's index; cells past the three columns are dropped and missing
    // ones read as empty.
    EXPECT_EQ(window().addRow(kList, {"b.jpg", "0.98", "300", "dropped"}), 1);
    EXPECT_EQ(window().addRow(kList, {"c.jpg"}), 2);
    EXPECT_EQ(window().cell(kList, 0, 1), "1.50");
    EXPECT_EQ(window().cell(kList, 0, 2), "");
    EXPECT_EQ(window().cell(kList, 1, 2), "300");
    EXPECT_EQ(window().cell(kList, 1, 3), "") << "there is no fourth column";
    window().setCell(kList, 2, 2, "150");
    EXPECT_EQ(window().cell(kList, 2, 2), "150");
    window().setRowTooltip(kList, 1, "/home/anna/b.jpg");
    EXPECT_EQ(window().rowTooltip(kList, 0), "") << "a new row has no tooltip";

    // With row 2 selected, removing row 0 shifts the selection to 1; removing that row then clears
    // it, and the out-of-range index 5 removes nothing.
    window().setSelectedIndex(kList, 2);
    window().removeRow(kList, 0);
    EXPECT_EQ(window().itemCount(kList), 2);
    EXPECT_EQ(window().cell(kList, 0, 0), "b.jpg");
    EXPECT_EQ(window().rowTooltip(kList, 0), "/home/anna/b.jpg") << "it moves with its row";
    EXPECT_EQ(window().selectedIndex(kList), 1) << "the selection moves up with its row";
    window().removeRow(kList, 1);
    EXPECT_EQ(window().selectedIndex(kList), -1) << "a removed row takes its selection along";
    window().removeRow(kList, 5);
    EXPECT_EQ(window().itemCount(kList), 1);
    window().setSelectedIndex(kList, 0);
    // clearRows clears the selection as well.
    window().clearRows(kList);
    EXPECT_EQ(window().itemCount(kList), 0);
    EXPECT_EQ(window().selectedIndex(kList), -1);
}

TEST_P(WindowConformance, CheckingAnOptionUnchecksTheRestOfItsGroupOnly)
{
    // Checking A unchecks B in its group but not C in the other.
    window().setChecked(kOptionA, true);
    EXPECT_TRUE(window().isChecked(kOptionA));
    EXPECT_FALSE(window().isChecked(kOptionB));
    EXPECT_TRUE(window().isChecked(kOptionC));

    // A user click is reported as exactly one command event.
    user().click(kOptionB);
    const auto events = user().events(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], Event::onControl(kOptionB));
    EXPECT_FALSE(window().isChecked(kOptionA));
    EXPECT_TRUE(window().isChecked(kOptionB));
    EXPECT_TRUE(window().isChecked(kOptionC));
}

TEST_P(WindowConformance, PanelsHoldControlsInTheirOwnCoordinates)
{
    EXPECT_EQ(window().bounds(kPanelButton), (Rect{280, 3, 140, 22}));
    // A button is not a panel, so number 40 is refused.
    const auto controlSpec = ControlSpec(ControlKind::Text, {1, 1, 10, 10}).inPanel(kButton);
    EXPECT_FALSE(window().createControl(40, controlSpec)) << "only a panel holds controls";
    // Destroying the panel destroys the button it holds.
    window().destroyControl(kPanel);
    EXPECT_FALSE(window().hasControl(kPanel));
    EXPECT_FALSE(window().hasControl(kPanelButton));
}

TEST_P(WindowConformance, RequestsOnMissingControlsDoNothing)
{
    // 99 is no control: setters do nothing and getters give the empty defaults checked below.
    const ControlId missing = 99;
    window().setText(missing, "x");
    window().setEnabled(missing, false);
    window().setValue(missing, 3);
    window().setPicture(missing, testPicture(2, 2));
    window().removeRow(missing, 0);
    window().destroyControl(missing);
    EXPECT_FALSE(window().hasControl(missing));
    EXPECT_EQ(window().text(missing), "");
    EXPECT_EQ(window().value(missing), 0);
    EXPECT_EQ(window().selectedIndex(missing), -1);
    EXPECT_EQ(window().addRow(missing, {"a"}), -1);
    EXPECT_EQ(window().bounds(missing), Rect{});
    EXPECT_FALSE(window().isEnabled(missing));
    // Requests that do not fit the kind are ignored the same way.
    window().setChecked(kButton, true);
    EXPECT_FALSE(window().isChecked(kButton));
    EXPECT_EQ(window().addRow(kField, {"a"}), -1);

    // kNoControl and a range given upside down are refused, and the refused number stays free.
    EXPECT_FALSE(window().createControl(kNoControl, ControlSpec(ControlKind::Button, {})));
    EXPECT_FALSE(window().createControl(50, ControlSpec(ControlKind::Spin, {}).withRange(5, 1)));
    EXPECT_FALSE(window().hasControl(50));
}

TEST_P(WindowConformance, CreatingAnExistingNumberReplacesTheControl)
{
    // Creating number 7 again replaces the image with new bounds; a new picture then resizes it
    // from the same corner, and the field's number can change kind to Text.
    ASSERT_TRUE(
        window().createControl(kPicture, ControlSpec(ControlKind::Image, {460, 115, 180, 180})));
    EXPECT_EQ(window().bounds(kPicture), (Rect{460, 115, 180, 180}));
    window().setPicture(kPicture, testPicture(98, 130));
    EXPECT_EQ(window().bounds(kPicture), (Rect{460, 115, 98, 130}));
    ASSERT_TRUE(window().createControl(
        kField, ControlSpec(ControlKind::Text, {10, 170, 170, 20}).withText("jetzt Text")));
    EXPECT_EQ(window().text(kField), "jetzt Text");
}

TEST_P(WindowConformance, ClicksReportCommandsOnlyForReachableControls)
{
    user().click(kButton);
    EXPECT_EQ(user().events(1), std::vector<Event>{Event::onControl(kButton)});
    user().click(kSwatch);
    EXPECT_EQ(user().events(1), std::vector<Event>{Event::onControl(kSwatch)});
    user().click(kImageButton);
    EXPECT_EQ(user().events(1), std::vector<Event>{Event::onControl(kImageButton)});
    // Clicking the check box toggles it, so the box checked by the form ends up unchecked.
    user().click(kCheckBox);
    EXPECT_EQ(user().events(1), std::vector<Event>{Event::onControl(kCheckBox)});
    EXPECT_FALSE(window().isChecked(kCheckBox));

    window().setEnabled(kButton, false);
    user().click(kButton);
    // eventsSoon waits only a short while, so these checks see events that would have arrived
    // quickly.
    EXPECT_TRUE(user().eventsSoon().empty()) << "a disabled button takes no clicks";
    window().setEnabled(kButton, true);
    window().setVisible(kButton, false);
    user().click(kButton);
    EXPECT_TRUE(user().eventsSoon().empty()) << "a hidden button takes no clicks";
    window().setVisible(kButton, true);
    user().click(kButton);
    EXPECT_EQ(user().events(1), std::vector<Event>{Event::onControl(kButton)});
}

TEST_P(WindowConformance, ListClicksSelectAndReportALeftClick)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        window().addRow(kList, {name, "1.00"});
    // A click on a row reports LeftClick rather than a plain command, selects the row and moves
    // the focus to the list.
    user().clickRow(kList, 1);
    EXPECT_EQ(user().events(1),
              std::vector<Event>{Event::onControl(kList, ControlEventType::LeftClick)});
    EXPECT_EQ(window().selectedIndex(kList), 1);
    EXPECT_EQ(window().focusedControl(), kList);
    // Row -1 clicks the empty part below the three rows, which clears the selection and still
    // reports the click.
    user().clickRow(kList, -1);
    EXPECT_EQ(user().events(1),
              std::vector<Event>{Event::onControl(kList, ControlEventType::LeftClick)});
    EXPECT_EQ(window().selectedIndex(kList), -1) << "a click on the empty part selects nothing";
}

TEST_P(WindowConformance, ArrowKeysMoveTheListSelectionAndReportACommand)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        window().addRow(kList, {name, "1.00"});
    // The click on row 0 gives the list the keyboard; its event is drained so each arrow's event
    // stands alone.
    user().clickRow(kList, 0);
    (void)user().events(1);
    user().arrowDown(kList);
    EXPECT_EQ(user().events(1), std::vector<Event>{Event::onControl(kList)});
    EXPECT_EQ(window().selectedIndex(kList), 1);
    user().arrowDown(kList);
    EXPECT_EQ(user().events(1), std::vector<Event>{Event::onControl(kList)});
    EXPECT_EQ(window().selectedIndex(kList), 2);
}

TEST_P(WindowConformance, FilesDroppedOnAListAreReportedWithTheirPaths)
{
    const std::vector<std::string> paths = {"/tmp/Grüße und 100 %.jpg", "/tmp/ein Ordner"};
    // Paths with spaces, a percent sign and non-ASCII letters must survive the trip through file
    // addresses. On the real window the drop runs on its own thread, which finishAnswers joins
    // once the event is in.
    user().dropFiles(kList, paths);
    EXPECT_EQ(user().events(1), std::vector<Event>{Event::filesDropped(kList, paths)});
    user().finishAnswers();
}

// A hint is only shown: the text stays what the user left, through focus
// changes, and an emptied field gives the empty text, never the hint.
TEST_P(WindowConformance, AHintIsNeverTheFieldsText)
{
    EXPECT_EQ(window().hint(kPassword), "Kennwort");
    EXPECT_EQ(window().hint(kField), "");
    // Both fields are emptied and the button click moves the focus away; the events of all that
    // are drained without counting them.
    user().typeInto(kField, "");
    user().typeInto(kPassword, "");
    user().click(kButton);
    (void)user().events(3);
    EXPECT_EQ(window().text(kPassword), "");
    EXPECT_EQ(window().hint(kPassword), "Kennwort");
    user().typeInto(kPassword, "neu");
    user().typeInto(kField, "Hallo");
    user().typeInto(kField, "Hallo");
    (void)user().events(4);
    EXPECT_EQ(window().text(kPassword), "neu") << "leaving and entering keeps the text";
}

TEST_P(WindowConformance, TypingReportsTheFocusFirstThenTheChanges)
{
    user().typeInto(kField, "Neu");
    // events(2) waits for the focus event and a first change and then takes whatever follows at
    // once; every event after the first must be a change, however many there are.
    const auto events = user().events(2);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front(), Event::onControl(kField, ControlEventType::FocusGained));
    for (std::size_t i = 1; i < events.size(); ++i)
        EXPECT_EQ(events[i], Event::onControl(kField));
    EXPECT_EQ(window().text(kField), "Neu");
    EXPECT_EQ(window().focusedControl(), kField);

    user().click(kButton);
    (void)user().events(1);
    EXPECT_NE(window().focusedControl(), kField) << "clicking a button takes the focus away";
    // setFocus moves the focus without producing an event.
    window().setFocus(kPassword);
    EXPECT_EQ(window().focusedControl(), kPassword);
    EXPECT_TRUE(user().eventsSoon().empty()) << "the program's own focus moves are not reported";
}

TEST_P(WindowConformance, SpinArrowsStepTheValueAndWriteTheText)
{
    // The up arrow steps from 3 to 4 and writes 4 as the text; other events may come before the
    // command, so only the last one is checked.
    user().spinUp(kSpin);
    const auto events = user().events(1);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), Event::onControl(kSpin));
    EXPECT_EQ(window().value(kSpin), 4);
    EXPECT_EQ(window().text(kSpin), "4");
    // Value and text are both set, because setting the value leaves the text.
    window().setValue(kSpin, 8);
    window().setText(kSpin, "8");
    user().spinUp(kSpin);
    (void)user().events(1);
    EXPECT_EQ(window().value(kSpin), 8) << "the arrows stop at the end of the range";

    // A typed whole number in range moves the value.
    user().typeInto(kSpin, "7");
    (void)user().events(2);
    EXPECT_EQ(window().text(kSpin), "7");
    EXPECT_EQ(window().value(kSpin), 7);
}

TEST_P(WindowConformance, ASpinLeftShowsTheValueTheProgramReads)
{
    struct Case {
        const char* typed;
        int value; // also the text once the focus has left
        const char* why;
    };
    // In the second case, typing 99 leaves the text 99 while the value already reads 8, the top of
    // 1..8; once the button takes the focus the text becomes 8 as well.
    const Case cases[] = {
        {"", 3, "emptied: the last number stays"},
        {"99", 8, "above the range: its end"},
        {"5", 5, "a number in range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case starts again from 3 with a matching text.
        window().setValue(kSpin, 3);
        window().setText(kSpin, "3");
        user().typeInto(kSpin, c.typed);
        (void)user().events(2);
        EXPECT_EQ(window().text(kSpin), c.typed) << "the text stays while typing";
        EXPECT_EQ(window().value(kSpin), c.value);
        user().click(kButton);
        (void)user().events(1);
        EXPECT_EQ(window().text(kSpin), std::to_string(c.value));
        EXPECT_EQ(window().value(kSpin), c.value);
    }
}

TEST_P(WindowConformance, TheDeleteKeyIsAShortcutOutsideTextFields)
{
    window().setDeleteShortcut(true);
    // Clicking the button first takes the focus out of any field, where Delete would edit instead.
    user().click(kButton);
    (void)user().events(1);
    user().pressDelete();
    EXPECT_EQ(user().events(1), std::vector<Event>{Event::shortcut()});

    window().setText(kField, "abc");
    // With the focus in the field Delete edits the text, and no Shortcut event may be among
    // whatever it produces.
    user().typeInto(kField, "xyz");
    (void)user().events(2);
    user().pressDelete();
    for (const Event& event : user().eventsSoon())
        EXPECT_NE(event.type, EventType::Shortcut) << "Delete in a field edits the field";

    window().setDeleteShortcut(false);
    user().click(kButton);
    (void)user().events(1);
    user().pressDelete();
    // With the shortcut off, Delete outside a field produces nothing at all.
    EXPECT_TRUE(user().eventsSoon().empty());
}

TEST_P(WindowConformance, CloseRequestsAreReportedAndTheWindowStays)
{
    // A close request is only reported; the window stays until the program closes it.
    user().requestClose();
    EXPECT_EQ(user().events(1), std::vector<Event>{Event::closeRequest()});
    EXPECT_TRUE(window().isShown());

    window().setWindowEnabled(false);
    EXPECT_FALSE(window().isWindowEnabled());
    // While the window is disabled, neither the click nor the close request produces an event.
    user().click(kButton);
    user().requestClose();
    EXPECT_TRUE(user().eventsSoon().empty()) << "a disabled window takes nothing";
    window().setWindowEnabled(true);
    user().click(kButton);
    EXPECT_EQ(user().events(1), std::vector<Event>{Event::onControl(kButton)});
}

TEST_P(WindowConformance, TimedWaitsEndOnTimeoutOrWake)
{
    // Both calls give nothing when no event is pending.
    EXPECT_FALSE(window().waitEvent(50ms));
    EXPECT_FALSE(window().pollEvent());
    // wake from another thread must end a wait whose timeout is a minute; the 30 second bound
    // leaves room for slow machines and still tells a woken wait from a timed-out one.
    std::thread waker([this] {
        std::this_thread::sleep_for(100ms);
        window().wake();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(window().waitEvent(60s));
    waker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s) << "wake() ended the wait";
}

TEST_P(WindowConformance, MessageBoxesGiveTheUsersAnswer)
{
    // Each answer is arranged before the dialog call, because the call blocks until it is
    // answered; on the real window a background thread presses the keys.
    user().answerNextMessage("Frage", MessageAnswer::Yes);
    EXPECT_TRUE(window().askYesNo("Frage", "Das Orginalbild wird überschrieben!\rFortfahren?"));
    user().answerNextMessage("Frage", MessageAnswer::No);
    EXPECT_FALSE(window().askYesNo("Frage", "Noch einmal?"));
    user().answerNextMessage("Fehler", MessageAnswer::Ok);
    EXPECT_EQ(window().messageBox("Fehler", "Sie haben keine Bilder geladen!\r\nZweite Zeile",
                                  MessageButtons::Ok),
              MessageAnswer::Ok);
    // finishAnswers joins the last answering thread, and the dialogs must leave no events behind.
    user().finishAnswers();
    EXPECT_TRUE(user().eventsSoon().empty());
}

// A question whose "Ja" gives up a protection: Enter and Escape answer
// "Nein", and only the deliberate "Ja" says yes. An ordinary question keeps
// Enter on "Ja".
TEST_P(WindowConformance, EnterNeverSaysYesWhereYesWeakensAProtection)
{
    // With YesNoDefaultNo, Enter and No both give false and only the explicit Yes gives true; the
    // last question uses the ordinary buttons, where Enter means yes.
    constexpr auto kDefaultNo = MessageButtons::YesNoDefaultNo;
    user().pressEnterOnNextMessage("Warnung: Server geändert");
    EXPECT_FALSE(window().askYesNo("Warnung: Server geändert", "Vertrauen?", kDefaultNo));
    user().answerNextMessage("Ohne Verschlüsselung?", MessageAnswer::No);
    EXPECT_FALSE(window().askYesNo("Ohne Verschlüsselung?", "Senden?", kDefaultNo));
    user().answerNextMessage("Unbekannter Server", MessageAnswer::Yes);
    EXPECT_TRUE(window().askYesNo("Unbekannter Server", "Vertrauen?", kDefaultNo));
    user().pressEnterOnNextMessage("Frage");
    EXPECT_TRUE(window().askYesNo("Frage", "Fortfahren?"));
    user().finishAnswers();
    EXPECT_TRUE(user().eventsSoon().empty());
}

TEST_P(WindowConformance, TextQuestionGivesWhatWasTypedOrNothing)
{
    // The typed text comes back unchanged, and a cancelled question gives nullopt.
    user().answerNextText("Bestätigen", std::string("AbCdEfGh"));
    EXPECT_EQ(window().askText("Bestätigen", "Die ersten 8 Zeichen:"),
              std::optional<std::string>("AbCdEfGh"));
    user().answerNextText("Bestätigen", std::nullopt);
    EXPECT_EQ(window().askText("Bestätigen", "Noch einmal:"), std::nullopt);
    user().finishAnswers();
}

TEST_P(WindowConformance, SecretQuestionGivesWhatWasTypedOrNothing)
{
    // The secret holds a space, which must survive being typed.
    user().answerNextSecret("Kennwort", std::string("geheim 1"));
    EXPECT_EQ(window().askSecret("Kennwort", "Kennwort für anna auf ftp.example.org:"),
              std::optional<std::string>("geheim 1"));
    user().answerNextSecret("Kennwort", std::nullopt);
    EXPECT_EQ(window().askSecret("Kennwort", "Noch einmal:"), std::nullopt);
    user().finishAnswers();
    EXPECT_TRUE(user().eventsSoon().empty());
}

TEST_P(WindowConformance, ColourChooserTellsACancelFromAChoice)
{
    const imaging::Rgb start{0, 0, 0};
    // Cancelling gives nullopt, and accepting returns the start colour unchanged.
    user().answerNextColour("Farbe", start, false);
    EXPECT_FALSE(window().chooseColour("Farbe", start));
    user().answerNextColour("Farbe", start, true);
    EXPECT_EQ(window().chooseColour("Farbe", start), start);
    user().finishAnswers();
}

TEST_P(WindowConformance, FolderChooserGivesTheFolderWithoutTrailingSlash)
{
    // TempDir may or may not end in a slash, so both sides are compared with exactly one: a chosen
    // /tmp against /tmp/ compares /tmp/ with /tmp/.
    const std::string folder = ::testing::TempDir();
    user().answerNextFolder("Ordner", folder);
    const auto chosen = window().chooseFolder("Ordner", "/");
    user().finishAnswers();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen + "/", folder.back() == '/' ? folder : folder + "/");
    // An empty folder means the chooser is cancelled.
    user().answerNextFolder("Ordner", "");
    EXPECT_FALSE(window().chooseFolder("Ordner", "/"));
    user().finishAnswers();
}

TEST_P(WindowConformance, APictureShownForAWhileLeavesTheWindowEnabled)
{
    // showPictureFor returns with the window enabled and no events, and a click right after it is
    // taken as usual.
    window().showPictureFor(testPicture(250, 200), 300ms);
    EXPECT_TRUE(window().isWindowEnabled());
    EXPECT_TRUE(user().eventsSoon().empty());
    user().click(kButton);
    EXPECT_EQ(user().events(1), std::vector<Event>{Event::onControl(kButton)});
}

// Every test runs once per backend, and the name generator gives each run the suffix Scripted or
// Fltk.
INSTANTIATE_TEST_SUITE_P(Backends, WindowConformance,
                         ::testing::Values(Backend::Scripted, Backend::Fltk),
                         [](const ::testing::TestParamInfo<Backend>& backend) {
                             return backend.param == Backend::Scripted ? "Scripted" : "Fltk";
                         });

} // namespace
} // namespace pf::ui::test

namespace pf::ui::test {
namespace {

// The real window drawn on the screen: a screenshot of the sample form (kept
// as ui-sample-form.png in the test's folder, to look at) shows many colours
// where the window lies, so it was painted and not left blank.
TEST(FltkWindowScreen, TheSampleFormIsPaintedOnTheScreen)
{
    // Only the real backend paints, so this test uses Fltk alone.
    auto harness = makeHarness(Backend::Fltk, "Sample form", 684, 400);
    ASSERT_TRUE(harness);
    Window& window = harness->window();
    buildSampleForm(window);
    // Rows, a selection, fonts and a swatch colour give the screenshot more to show.
    for (const char* name : {"IMG_0001.JPG", "Urlaub am Meer.png", "c.bmp"})
        window.addRow(kList, {name, "1.50", "1600", "1200"});
    window.setSelectedIndex(kList, 1);
    window.setFont(kButton, {"verdena", 9, true});
    window.setFont(kCheckBox, {"arial", 7, true});
    window.setSwatchColour(kSwatch, {255, 128, 0});
    harness->showWindow();
    (void)harness->eventsSoon();

    const std::string shot = "ui-sample-form.png";
    // The screenshot is kept in the working folder under this name.
    ASSERT_TRUE(takeScreenshot(shot));
    std::string colours;
    const Rect client = window.clientArea();
    // The crop takes the window to lie centred on a 1024 by 768 screen: for the 684 by 400 client
    // area it cuts 684x400+170+184. ImageMagick's %k format then prints the number of distinct
    // colours into colours.
    runProgram({"/usr/bin/convert", shot, "-crop",
                std::to_string(client.width) + "x" + std::to_string(client.height) + "+" +
                    std::to_string((1024 - client.width) / 2) + "+" +
                    std::to_string((768 - client.height) / 2),
                "-format", "%k", "info:"},
               &colours);
    // More than 50 distinct colours inside the window means it was painted rather than left blank.
    EXPECT_GT(std::atoi(colours.c_str()), 50) << "unique colours in the window: " << colours;
}

} // namespace
} // namespace pf::ui::test
