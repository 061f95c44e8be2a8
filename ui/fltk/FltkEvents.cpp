// FLTK's events as the window's: widget callbacks and the close box become
// queued Events, the main window filters input while disabled and turns the
// Delete key into the shortcut, and the waits hand the queue out.

#include "common/DesktopOpener.h"
#include "ui/fltk/NativeDisplay.h"
#include "ui/fltk/WindowState.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Valuator.H>

#include <cmath>

namespace pf::ui {

int MainWindow::handle(int event)
{
    // The X window exists and is not mapped yet: the desktop reads its class
    // when it maps it.
    if (event == FL_SHOW && !m_owner.windowClass.empty())
        fltk::setNativeWindowClass(*this, m_owner.windowClass);
    if (!m_owner.enabled) {
        switch (event) {
        case FL_PUSH:
        case FL_RELEASE:
        case FL_DRAG:
        case FL_MOUSEWHEEL:
        case FL_KEYBOARD:
        case FL_KEYUP:
        case FL_SHORTCUT:
            return 1;
        default:
            break;
        }
    }
    // Delete in a text keeps deleting text, whatever the text widget made of it.
    if (event == FL_SHORTCUT && m_owner.deleteShortcut && Fl::event_key() == FL_Delete &&
        !(Fl::event_state() & (FL_CTRL | FL_ALT | FL_META | FL_SHIFT)) &&
        !dynamic_cast<Fl_Input_*>(Fl::focus())) {
        m_owner.post(Event::shortcut());
        return 1;
    }
    return Fl_Double_Window::handle(event);
}

void FltkWindow::Impl::onWidget(Fl_Widget*, void* data)
{
    auto* control = static_cast<FltkControl*>(data);
    Impl& self = *control->owner;
    switch (control->kind) {
    case ControlKind::Option:
        self.checkOption(*control);
        break;
    case ControlKind::Slider:
        control->value =
            static_cast<int>(std::lround(static_cast<Fl_Valuator*>(control->widget)->value()));
        break;
    default:
        break;
    }
    self.post(Event::onControl(control->id));
}

void FltkWindow::Impl::onCloseBox(Fl_Widget*, void* data)
{
    // FLTK closes a window on Escape; a form window keeps Escape for itself.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape)
        return;
    static_cast<FltkWindow::Impl*>(data)->post(Event::closeRequest());
}

Event FltkWindow::waitEvent()
{
    for (;;) {
        if (!m_impl->events.empty()) {
            Event event = m_impl->events.front();
            m_impl->events.pop_front();
            return event;
        }
        reapDesktopOpeners();
        // With no window left to show there is nothing to wait for.
        if (!Fl::first_window() || Fl::wait(1.0) < 0)
            return Event::closeRequest();
        m_impl->woken = false;
    }
}

std::optional<Event> FltkWindow::waitEvent(std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    Fl::check();
    for (;;) {
        if (!m_impl->events.empty()) {
            Event event = m_impl->events.front();
            m_impl->events.pop_front();
            return event;
        }
        if (m_impl->woken.exchange(false))
            return std::nullopt;
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            return std::nullopt;
        reapDesktopOpeners();
        Fl::wait(std::chrono::duration<double>(left).count());
    }
}

void FltkWindow::wake()
{
    m_impl->woken = true;
    Fl::awake();
}

} // namespace pf::ui
