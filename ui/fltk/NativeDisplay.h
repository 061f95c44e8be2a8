#pragma once
// The few X11 calls FltkWindow needs, kept in their own file: Xlib's macros
// (Status, None, ...) clash with our names. Private to ui/fltk/.

#include <string>

class Fl_Window;

namespace pf::ui::fltk {

// Opens the X display named by DISPLAY and hands it to FLTK (once per
// process). Returns the empty text on success, else the reason.
std::string openNativeDisplay();
// The X window of a shown window, 0 otherwise.
unsigned long nativeWindowId(Fl_Window& window);
// Gives the keyboard to a shown window.
void focusNativeWindow(Fl_Window& window);

} // namespace pf::ui::fltk
