/*
 * Centres a window over its shown owner, or else over a screen's work area.
 */
#include "ui/fltk/DialogPlacement.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

namespace pf::ui::fltk {

void centreWindow(Fl_Window& window, Fl_Window* owner)
{
    if (owner && owner->shown()) {
        window.position(owner->x() + (owner->w() - window.w()) / 2,
                        owner->y() + (owner->h() - window.h()) / 2);
        return;
    }
    int sx = 0;
    int sy = 0;
    int sw = 0;
    int sh = 0;
    // The last argument picks screen 0, so a window with no shown owner always lands on the first
    // screen.
    Fl::screen_work_area(sx, sy, sw, sh, 0);
    window.position(sx + (sw - window.w()) / 2, sy + (sh - window.h()) / 2);
}

} // namespace pf::ui::fltk
