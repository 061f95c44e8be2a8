// The form right after start-up: the control table's layout rules, every
// control's first state, the connection fields seeded from "ftp.dat", fonts and pictures.

#include "AppFixture.h"

#include "app/AboutPicture.h"
#include "app/ControlIds.h"
#include "app/ControlTable.h"
#include "app/WindowPictures.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pf::app::testing {
namespace {

using ui::ControlKind;

// The control table's layout rules, checked over every row instead of
// restating the rows.

// A drop-down list's height in the table is that of its opened list; closed
// it is one line high (as the real window draws it), and that box is what
// must not cover its neighbours.
constexpr int kClosedDropDownHeight = 21;

// Frames and group boxes are lines drawn around other controls.
bool isOutline(ControlKind kind)
{
    return kind == ControlKind::Frame || kind == ControlKind::GroupBox;
}

// The row's box in client coordinates: a control inside a panel is placed
// relative to the panel.
ui::Rect onWindow(const ControlRow& row)
{
    ui::Rect box = row.controlSpec.bounds;
    if (row.controlSpec.parent != ui::kNoControl) {
        const ControlRow* panel = findControlRow(row.controlSpec.parent);
        if (panel != nullptr) {
            box.x += panel->controlSpec.bounds.x;
            box.y += panel->controlSpec.bounds.y;
        }
    }
    return box;
}

bool contains(const ui::Rect& outer, const ui::Rect& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

bool overlap(const ui::Rect& a, const ui::Rect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

bool shownOnStepOne(FormStep step)
{
    return step == FormStep::One || step == FormStep::Both;
}

bool shownOnStepTwo(FormStep step)
{
    return step != FormStep::One;
}

bool shareAStep(FormStep a, FormStep b)
{
    return (shownOnStepOne(a) && shownOnStepOne(b)) || (shownOnStepTwo(a) && shownOnStepTwo(b));
}

TEST(ControlTable, IdentifiersAreDistinct)
{
    std::set<ui::ControlId> seen;
    for (const ControlRow& row : mainWindowControls()) {
        EXPECT_NE(row.id, ui::kNoControl);
        EXPECT_TRUE(seen.insert(row.id).second) << "control " << row.id << " twice";
        EXPECT_EQ(findControlRow(row.id), &row);
    }
}

TEST(ControlTable, EveryControlLiesInsideTheWindowOrItsPanel)
{
    using namespace controls;
    // The two controls the layout puts past the edge on purpose.
    const std::map<ui::ControlId, std::string> beyondTheEdge = {
        {kBanner, "the banner picture is 685 wide, one column more than the window shows"},
        {kWorkArea, "the work area's group box reaches past both sides, so only its top and "
                    "bottom lines show"},
    };
    const ui::Rect window{0, 0, kClientWidth, kClientHeight};
    ASSERT_EQ(window, (ui::Rect{0, 0, 684, 600}));
    for (const ControlRow& row : mainWindowControls()) {
        SCOPED_TRACE("control " + std::to_string(row.id));
        const ui::Rect box = onWindow(row);
        if (const auto exception = beyondTheEdge.find(row.id); exception != beyondTheEdge.end()) {
            SCOPED_TRACE(exception->second);
            EXPECT_FALSE(contains(window, box)) << "no longer an exception";
            EXPECT_TRUE(overlap(window, box));
            continue;
        }
        EXPECT_GT(box.width, 0);
        EXPECT_GT(box.height, 0);
        EXPECT_TRUE(contains(window, box));
        if (row.controlSpec.parent != ui::kNoControl) {
            const ControlRow* panel = findControlRow(row.controlSpec.parent);
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->controlSpec.kind, ControlKind::Panel);
            EXPECT_TRUE(contains(panel->controlSpec.bounds, box));
        }
    }
}

TEST(ControlTable, ControlsOfOneStepDoNotOverlap)
{
    const auto table = mainWindowControls();
    for (std::size_t first = 0; first < table.size(); ++first) {
        for (std::size_t later = first + 1; later < table.size(); ++later) {
            const ControlRow& a = table[first];
            const ControlRow& b = table[later];
            if (!shareAStep(a.step, b.step) || isOutline(a.controlSpec.kind) ||
                isOutline(b.controlSpec.kind))
                continue;
            // A panel holds its controls.
            if (a.controlSpec.parent == b.id || b.controlSpec.parent == a.id)
                continue;
            ui::Rect boxA = onWindow(a);
            ui::Rect boxB = onWindow(b);
            for (auto [row, box] : {std::pair{&a, &boxA}, std::pair{&b, &boxB}}) {
                if (row->controlSpec.kind == ControlKind::DropDownList)
                    box->height = std::min(box->height, kClosedDropDownHeight);
            }
            if (!overlap(boxA, boxB))
                continue;
            // A label's box may run on under the control it labels: that
            // control starts further right and, made later, lies on top.
            if (a.controlSpec.kind == ControlKind::Text && boxA.x < boxB.x &&
                b.controlSpec.kind != ControlKind::Text)
                continue;
            ADD_FAILURE() << "controls " << a.id << " and " << b.id << " overlap on one step";
        }
    }
}

TEST_F(AppTest, TheWindowMakesEveryControlOfTheTableInItsOrder)
{
    start();
    EXPECT_TRUE(window.isShown());
    EXPECT_EQ(window.title().size(), 51u);
    EXPECT_EQ(window.title().substr(0, 34), "Pictureforge2005" + std::string(18, ' '));
    EXPECT_EQ(window.clientArea(), (ui::Rect{0, 0, 684, 600}));

    // Created in table order, so later controls lie on top.
    std::vector<ui::ControlId> order;
    for (const ControlRow& row : mainWindowControls()) {
        order.push_back(row.id);
        EXPECT_EQ(window.isVisible(row.id), !row.hiddenAtStart) << row.id;
    }
    EXPECT_EQ(window.controls(), order);
    // The form's 78, the page choices (five), and the publishing panel's
    // kind, key file, remote folder and "Kennwort speichern" (six controls).
    EXPECT_EQ(window.controls().size(), 89u);
}

TEST_F(AppTest, FirstStatesAfterStartUp)
{
    start();
    EXPECT_EQ(window.text(33), "400pixel * 300pixel");
    EXPECT_EQ(window.text(34), "160pixel * 120pixel");
    EXPECT_EQ(window.text(32), "Oben");
    EXPECT_EQ(window.text(101), "90°");
    EXPECT_EQ(window.value(72), 7);
    EXPECT_EQ(window.range(72), (std::pair{0, 10}));

    struct Spin {
        ui::ControlId id;
        int minimum, maximum, value;
    };
    for (const Spin spin :
         {Spin{90, 1, 8, 1}, Spin{50, 0, 5, 0}, Spin{69, 1, 10, 4}, Spin{70, 1, 10, 6}}) {
        SCOPED_TRACE("spin " + std::to_string(spin.id));
        EXPECT_EQ(window.range(spin.id), (std::pair{spin.minimum, spin.maximum}));
        EXPECT_EQ(window.value(spin.id), spin.value);
        EXPECT_EQ(window.text(spin.id), std::to_string(spin.value));
    }

    for (ui::ControlId checked : {88, 91, 92, 87})
        EXPECT_TRUE(window.isChecked(checked)) << checked;
    for (ui::ControlId unchecked : {93, 53, 86, 102})
        EXPECT_FALSE(window.isChecked(unchecked)) << unchecked;
    for (ui::ControlId disabled : {46, 10, 98, 99, 101})
        EXPECT_FALSE(window.isEnabled(disabled)) << disabled;
    EXPECT_TRUE(window.isEnabled(45));

    EXPECT_TRUE(window.isVisible(48));
    EXPECT_FALSE(window.isVisible(49));
    EXPECT_TRUE(window.deleteShortcut());
    EXPECT_EQ(window.swatchColour(16), (imaging::Rgb{0, 0, 0}));
    EXPECT_EQ(window.swatchColour(13), (imaging::Rgb{255, 255, 255}));
    EXPECT_EQ(window.style(28), ui::ControlStyle::MultiLine);
    EXPECT_EQ(window.style(59), ui::ControlStyle::Password);
    EXPECT_TRUE(ui::hasStyle(window.style(104), ui::ControlStyle::Flat));

    // The raw-data option exists here, hidden until step 2.
    EXPECT_TRUE(window.hasControl(102));
    EXPECT_FALSE(window.isVisible(102));

    EXPECT_EQ(program.state.backgroundColour, "#ffffff");
    EXPECT_EQ(program.state.textColour, "#000000");
    EXPECT_EQ(program.step, WizardStep::Step1);
}

TEST_F(AppTest, WindowPicturesAndFonts)
{
    start();
    struct Shown {
        ui::ControlId id;
        int width, height;
    };
    for (const Shown shown :
         {Shown{1, 685, 60}, Shown{14, 60, 32}, Shown{6, 100, 32}, Shown{17, 150, 150}}) {
        SCOPED_TRACE("control " + std::to_string(shown.id));
        const imaging::Image* picture = window.picture(shown.id);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->width(), shown.width);
        EXPECT_EQ(picture->height(), shown.height);
    }
    const imaging::Image* about = program.images.image(kAboutPictureSlot);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->width(), 250);
    EXPECT_EQ(about->height(), 200);

    // The desktop groups the window with its menu entry and shows its icon.
    EXPECT_EQ(window.windowClass(), "pictureforge");
    EXPECT_EQ(window.iconSizes(), (std::vector<std::pair<int, int>>{
                                      {16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}}));

    for (ui::ControlId id : kLabelFontControls)
        EXPECT_EQ(window.font(id), (ui::Font{"verdena", 9, true})) << id;
    EXPECT_EQ(window.font(98), (ui::Font{"arial", 7, true}));
    EXPECT_EQ(window.font(99), (ui::Font{"arial", 7, true}));
    EXPECT_EQ(window.font(27), ui::defaultControlFont());
}

TEST_F(AppTest, ConnectionFieldsShowTheDefaultsAsHintsWithoutSettingsFile)
{
    start();
    for (const auto& [field, hint] :
         {std::pair{57, "Hostname"}, {58, "Benutzername"}, {59, "Kennwort"}}) {
        EXPECT_EQ(window.text(field), "") << field;
        EXPECT_EQ(window.hint(field), hint) << field;
    }
}

TEST_F(AppTest, ConnectionFieldsShowTheSavedSettings)
{
    temp.write("ftp.dat", "ftphost = ftp.example.org\r\nftpuser = anna\r\nftppass = geheim\r\n");
    start();
    EXPECT_EQ(window.text(57), "ftp.example.org");
    EXPECT_EQ(window.text(58), "anna");
    EXPECT_EQ(window.text(59), "geheim");
}

TEST_F(AppTest, CloseRequestEndsTheProgramWithCodeZero)
{
    window.requestClose();
    window.click(45); // never reached
    EXPECT_EQ(runProgram(window, options()), 0);
    EXPECT_EQ(window.pendingActions(), 1u);
    EXPECT_TRUE(window.messages().empty());
}

// The About picture tells the history of the name and, across its foot,
// the version of this program; the rest of the picture stays as it is.
TEST(AboutPicture, ShowsTheProgramsVersionAtItsFoot)
{
    EXPECT_EQ(programVersionLine(), std::string("Programmversion ") + PF_VERSION);
    imaging::ImageStore store;
    ASSERT_EQ(loadWindowPictures(store), 5);
    const imaging::Image& about = *store.image(kAboutPictureSlot);
    const imaging::Image shown = aboutPictureWithVersion(about);
    ASSERT_EQ(shown.width(), about.width());
    ASSERT_EQ(shown.height(), about.height());
    int changedAbove = 0;
    int changedFoot = 0;
    for (int y = 0; y < about.height(); ++y)
        for (int x = 0; x < about.width(); ++x)
            if (!(shown.pixel(x, y) == about.pixel(x, y)))
                ++(y < about.height() - 16 ? changedAbove : changedFoot);
    EXPECT_EQ(changedAbove, 0);
    EXPECT_GT(changedFoot, 100) << "the version line is drawn";
}

} // namespace
} // namespace pf::app::testing
