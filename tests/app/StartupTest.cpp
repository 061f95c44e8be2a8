// The form right after start-up: every control of the table with its first
// state, the connection fields seeded from "ftp.dat", fonts and pictures.

#include "AppFixture.h"

#include "app/ControlTable.h"
#include "app/WindowPictures.h"

namespace pf::app::testing {
namespace {

using ui::ControlKind;

TEST_F(AppTest, EveryControlOfTheTableExistsWithItsPlaceAndText)
{
    start();
    EXPECT_TRUE(window.isShown());
    EXPECT_EQ(window.title().size(), 51u);
    EXPECT_EQ(window.title().substr(0, 34), "Pictureforge2005" + std::string(18, ' '));
    EXPECT_EQ(window.clientArea(), (ui::Rect{0, 0, 684, 600}));

    for (const ControlRow& row : mainWindowControls()) {
        SCOPED_TRACE("control " + std::to_string(row.id));
        ASSERT_TRUE(window.hasControl(row.id));
        EXPECT_EQ(window.kind(row.id), row.controlSpec.kind);
        if (row.controlSpec.kind != ControlKind::Image) {
            EXPECT_EQ(window.bounds(row.id), row.controlSpec.bounds);
        }
        if (!row.controlSpec.text.empty() && row.controlSpec.kind != ControlKind::Field) {
            EXPECT_EQ(window.text(row.id), row.controlSpec.text);
        }
        EXPECT_EQ(window.isVisible(row.id), !row.hiddenAtStart);
        EXPECT_EQ(window.tooltip(row.id), row.tooltip);
    }
    // Created in table order, so later controls lie on top.
    std::vector<ui::ControlId> order;
    for (const ControlRow& row : mainWindowControls())
        order.push_back(row.id);
    EXPECT_EQ(window.controls(), order);
    EXPECT_EQ(window.controls().size(), 78u);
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

    for (ui::ControlId id : kLabelFontControls)
        EXPECT_EQ(window.font(id), (ui::Font{"verdena", 9, true})) << id;
    EXPECT_EQ(window.font(98), (ui::Font{"arial", 7, true}));
    EXPECT_EQ(window.font(99), (ui::Font{"arial", 7, true}));
    EXPECT_EQ(window.font(27), ui::defaultControlFont());
}

TEST_F(AppTest, ConnectionFieldsShowTheDefaultsWithoutSettingsFile)
{
    start();
    EXPECT_EQ(window.text(57), "Hostname");
    EXPECT_EQ(window.text(58), "Benutzername");
    EXPECT_EQ(window.text(59), "Kennwort");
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

} // namespace
} // namespace pf::app::testing
