#pragma once
// The main window: its title, size and fonts, and buildMainWindow, which
// creates every control of the control table with its first state.

#include "imaging/store/ImageStore.h"
#include "ui/Window.h"

#include <string_view>

namespace pf::app {

// The product name, 18 blanks and a 17-character credit: 51 characters.
inline constexpr std::string_view kWindowTitle =
    "Pictureforge2005                  von Team Bildwerk";
// The desktop's name for the window, as the menu entry's StartupWMClass
// gives it (desktop/pictureforge.desktop).
inline constexpr std::string_view kWindowClass = "pictureforge";
inline constexpr int kClientWidth = 684;
inline constexpr int kClientHeight = 600;

// The text of the link button in the bottom strip, which opens the help page
// (app/HelpPage.h), and what it says when the page is not installed.
inline constexpr std::string_view kHelpLinkText = "Hilfe zu Pictureforge";
inline constexpr std::string_view kHelpMissingTitle = "Hilfe";
inline constexpr std::string_view kHelpMissingText =
    "Die Hilfeseite wurde nicht gefunden. Sie wird mit dem Programm installiert "
    "(share/doc/pictureforge/hilfe/index.html).";

// The window's two fonts (the page-number pictures of a build have their own,
// opened by the build). The face names are given as the platform's font
// matcher receives them; a face that is not installed ("verdena") gets the
// closest one.
inline const ui::Font kLabelFont{"verdena", 9, true};
inline const ui::Font kSmallButtonFont{"arial", 7, true};

// The controls that get LabelFont and SmallButtonFont; all others keep the
// window's default font.
inline constexpr ui::ControlId kLabelFontControls[] = {20, 21, 22, 23, 24, 7,  10,
                                                       11, 45, 47, 15, 46, 26, 85};
inline constexpr ui::ControlId kSmallButtonFontControls[] = {99, 98};

// Whether the option "Rohdaten mit in die Galerie einbinden!" (kIncludeRawData)
// exists. It is offered on this platform; a build reads the option only when
// the control exists.
bool rawDataOptionOffered();

// Creates every control of the control table on window, in table order, with
// its text, items, range, first state, tooltip and picture (from pictures'
// slots), registers the Delete shortcut, hides and disables what the table
// marks so, and shows the window. A control that cannot be created is left
// out; later calls naming it do nothing.
void buildMainWindow(ui::Window& window, const imaging::ImageStore& pictures);

// Gives LabelFont and SmallButtonFont to their controls.
void applyControlFonts(ui::Window& window);

} // namespace pf::app
