#include "app/FormHandlers.h"

#include "app/AboutPicture.h"
#include "app/ControlIds.h"
#include "app/HelpPage.h"
#include "app/MainWindow.h"
#include "app/WindowPictures.h"
#include "ui/TextRules.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace pf::app {

using namespace controls;

std::string colourToHtml(imaging::Rgb colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.r, colour.g, colour.b);
    return text;
}

std::string startFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return home;
    return "/";
}

void chooseOutputFolder(Program& program)
{
    std::optional<std::string> chosen =
        program.window.chooseFolder(kFolderChooserTitle, startFolder());
    if (!chosen)
        return; // a cancelled chooser keeps the folder the user had
    if (chosen->empty() || chosen->back() != '/')
        *chosen += '/';
    program.window.setText(kOutputFolder, *chosen);
}

void chooseColour(Program& program, ColourTarget target)
{
    const bool background = target == ColourTarget::Background;
    const auto chosen = program.window.chooseColour(
        background ? "Hintergrundfarbe" : "Schriftfarbe", imaging::Rgb{0, 0, 0});
    if (!chosen)
        return; // a cancelled chooser keeps the colour the user had
    (background ? program.state.backgroundColour : program.state.textColour) =
        colourToHtml(*chosen);
    program.window.setSwatchColour(background ? kBackgroundColourSwatch : kTextColourSwatch,
                                   *chosen);
}

void chooseStyleSheet(Program& program)
{
    const ui::FileFilter filter{"*.css", {"*.css"}};
    if (auto chosen = program.window.chooseFile(kStyleSheetChooserTitle, filter)) {
        program.state.styleSheetPath = *chosen;
        program.state.useStyleSheet = true;
        program.window.setText(kStyleSheetPath, *chosen);
    }
    // A cancelled chooser keeps the style sheet the user had.
}

void syncSpinText(Program& program, ui::ControlId spin)
{
    ui::Window& window = program.window;
    const std::string text = window.text(spin);
    // While the user is typing a new number the text may briefly be no number
    // at all (emptied to type afresh); it is left alone then, and the value
    // keeps the last number.
    if (window.focusedControl() == spin && !ui::parseWholeNumber(text))
        return;
    const std::string shown = std::to_string(window.value(spin));
    if (text != shown)
        window.setText(spin, shown);
}

void showAboutPicture(Program& program)
{
    if (const imaging::Image* picture = program.images.image(kAboutPictureSlot))
        program.window.showPictureFor(aboutPictureWithVersion(*picture), kAboutPictureTime);
}

void openHelpPage(Program& program)
{
    const std::string address = findHelpPage(program.options.helpPages);
    if (address.empty()) {
        program.window.showMessage(kHelpMissingTitle, kHelpMissingText);
        return;
    }
    // Nothing to report when no browser could be started: the link is a
    // courtesy, and the form goes on as before.
    (void)program.window.openAddress(address);
}

} // namespace pf::app
