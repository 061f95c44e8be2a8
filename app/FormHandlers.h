#pragma once
// The form's own small handlers: the save folder chooser, the two colour
// choosers, the style sheet chooser, the spin texts, the About picture and
// the maker's web page.

#include "app/Program.h"
#include "imaging/Image.h"

#include <chrono>
#include <string>
#include <string_view>

namespace pf::app {

inline constexpr std::string_view kFolderChooserTitle = "Verzeichnis";
inline constexpr std::string_view kStyleSheetChooserTitle = "Css-Datei";
inline constexpr std::chrono::milliseconds kAboutPictureTime{3000};

// "#" and the red, green and blue components as two upper-case hexadecimal
// digits each: red 255, green 128, blue 0 gives "#FF8000".
std::string colourToHtml(imaging::Rgb colour);

// The folder the folder choosers open on: the user's home folder, "/" when
// there is none.
std::string startFolder();

// kChooseOutputFolder: the folder chooser; the chosen folder with a trailing
// "/" replaces the text of kOutputFolder; a cancelled chooser leaves the
// field as it was.
void chooseOutputFolder(Program& program);

enum class ColourTarget { Background, Text };

// kBackgroundColourButton and kTextColourButton, kBackgroundColourSwatch and
// kTextColourSwatch: the colour chooser, starting at black. The chosen
// colour becomes backgroundColour or textColour (by colourToHtml) and fills
// the matching swatch. A cancelled chooser changes nothing.
void chooseColour(Program& program, ColourTarget target);

// kChooseStyleSheet: a chooser for one "*.css" file. A chosen file becomes
// styleSheetPath, shows in kStyleSheetPath and turns useStyleSheet on; a
// cancelled chooser changes nothing.
void chooseStyleSheet(Program& program);

// kDescriptionSize, kBorderWidth, kRows and kColumns: the spin's text shows its value (a text the
// user is still typing that is no number yet is left as it is).
void syncSpinText(Program& program, ui::ControlId spin);

// Button "About": the About picture with the program's version
// (AboutPicture.h) for three seconds, the main window disabled meanwhile.
void showAboutPicture(Program& program);

// The link button: the help page (the first of options.helpPages that
// exists) in the user's browser, not waited for; without a page, a message
// that says where it belongs.
void openHelpPage(Program& program);

} // namespace pf::app
