#pragma once
// A single-line input that shows a hint in grey while it is empty and does
// not hold the keyboard focus, as the desktop's own forms do. FLTK 1.3 has no
// placeholder of its own; the hint is only drawn, never part of value().
// Private to ui/fltk/.

#include "ui/fltk/FltkWidgets.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <string>

namespace pf::ui::fltk {

template <typename Base> class HintInput : public FocusReporting<Base> {
public:
    HintInput(int x, int y, int w, int h) : FocusReporting<Base>(x, y, w, h) {}

    void setHint(std::string hint)
    {
        m_hint = std::move(hint);
        this->redraw();
    }

    int handle(int event) override
    {
        const int used = FocusReporting<Base>::handle(event);
        // The hint comes and goes with the focus.
        if ((event == FL_FOCUS || event == FL_UNFOCUS) && !m_hint.empty())
            this->redraw();
        return used;
    }

protected:
    void draw() override
    {
        Base::draw();
        if (m_hint.empty() || this->size() > 0 || Fl::focus() == this)
            return;
        const Fl_Boxtype frame = this->box();
        const int x = this->x() + Fl::box_dx(frame) + 3;
        const int y = this->y() + Fl::box_dy(frame);
        const int w = this->w() - Fl::box_dw(frame) - 6;
        const int h = this->h() - Fl::box_dh(frame);
        fl_push_clip(x, y, w, h);
        fl_font(this->textfont(), this->textsize());
        fl_color(fl_color_average(this->textcolor(), this->color(), 0.45f));
        fl_draw(m_hint.c_str(), x, y, w, h, FL_ALIGN_LEFT, nullptr, 0);
        fl_pop_clip();
    }

private:
    std::string m_hint;
};

} // namespace pf::ui::fltk
