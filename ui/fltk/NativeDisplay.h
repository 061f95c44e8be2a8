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
// Names the window's class for the desktop (WM_CLASS, both its instance and
// its class part); FLTK would capitalise the class part.
void setNativeWindowClass(Fl_Window& window, const std::string& windowClass);

} // namespace pf::ui::fltk
