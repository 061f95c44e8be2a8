#include "ui/fltk/NativeDisplay.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cstdlib>

namespace pf::ui::fltk {

std::string openNativeDisplay()
{
    if (fl_display)
        return {};
    // FLTK's own opening ends the process when there is no display; opening
    // it here lets the caller say so and choose what to do.
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        const char* name = std::getenv("DISPLAY");
        return name && *name ? "cannot open the display " + std::string(name)
                             : std::string("no display (DISPLAY is not set)");
    }
    fl_open_display(display);
    return {};
}

unsigned long nativeWindowId(Fl_Window& window)
{
    return window.shown() ? fl_xid(&window) : 0;
}

void setNativeWindowClass(Fl_Window& window, const std::string& windowClass)
{
    if (!window.shown())
        return;
    std::string name = windowClass;
    std::string className = windowClass;
    XClassHint hint;
    hint.res_name = name.data();
    hint.res_class = className.data();
    XSetClassHint(fl_display, fl_xid(&window), &hint);
}

void focusNativeWindow(Fl_Window& window)
{
    if (window.shown() && window.visible())
        XSetInputFocus(fl_display, fl_xid(&window), RevertToParent, CurrentTime);
}

} // namespace pf::ui::fltk
