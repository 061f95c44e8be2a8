#pragma once
// The modal message box of FltkWindow. Private to ui/fltk/.

#include "ui/Dialogs.h"

#include <FL/Enumerations.H>

#include <string>

class Fl_Window;

namespace pf::ui::fltk {

// Shows text (lines broken by "\n") under title with an "OK" button, or "Ja"
// and "Nein", centred over owner, and waits for the answer. Enter takes the
// first button ("Nein" for YesNoDefaultNo); Escape and the close box answer
// OK or No; "j" and "n" choose "Ja" and "Nein".
MessageAnswer runMessageDialog(Fl_Window* owner, const std::string& title, const std::string& text,
                               MessageButtons buttons, Fl_Font font, Fl_Fontsize size);

} // namespace pf::ui::fltk
