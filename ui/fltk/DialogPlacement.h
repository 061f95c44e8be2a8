#pragma once
// Where the program's own dialogs and pop-ups appear.

class Fl_Window;

namespace pf::ui::fltk {

// Moves window to the middle of owner when owner is shown, else to the
// middle of the screen's work area (the screen without its panels).
void centreWindow(Fl_Window& window, Fl_Window* owner = nullptr);

} // namespace pf::ui::fltk
