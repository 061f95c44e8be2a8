#pragma once
// The state behind FltkWindow, shared by its source files: FltkWindow.cpp
// (the window and its controls' properties), ControlFactory.cpp (one widget
// per control kind), FltkEvents.cpp (FLTK's events as ours) and
// FltkDialogs.cpp (message boxes, choosers). Private to ui/fltk/.

#include "ui/ControlRules.h"
#include "ui/fltk/FltkWidgets.h"
#include "ui/fltk/FltkWindow.h"

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_RGB_Image.H>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace pf::ui {

// One control: what it was made from and the widgets that show it.
struct FltkControl {
    FltkWindow::Impl* owner = nullptr;
    ControlId id = kNoControl;
    ControlKind kind = ControlKind::Text;
    ControlStyle style = ControlStyle::None;
    ControlId parent = kNoControl;
    Fl_Widget* widget = nullptr;
    Rect bounds;                // as created, in the parent's coordinates
    std::uint64_t order = 0;    // creation order: later controls lie on top
    Fl_Input_* input = nullptr; // a field, or a spin's edit part
    fltk::ListView* list = nullptr;
    fltk::SpinBox* spin = nullptr;
    std::unique_ptr<Fl_RGB_Image> picture;
    std::unique_ptr<Fl_Image> inactivePicture;
    std::string text; // the caption as given
    std::string tooltip;
    std::string hint;
    std::vector<std::string> items;
    Font font;
    int minimum = 0;
    int maximum = 0;
    int value = 0; // slider and progress bar
    int optionGroup = 0;
    imaging::Rgb swatch{255, 255, 255};
};

// The main window: eats input while disabled, turns the Delete key into the
// shortcut, and reports the close box instead of closing.
class MainWindow : public Fl_Double_Window {
public:
    MainWindow(int w, int h, FltkWindow::Impl& owner) : Fl_Double_Window(w, h), m_owner(owner) {}
    int handle(int event) override;

private:
    FltkWindow::Impl& m_owner;
};

struct FltkWindow::Impl {
    std::unique_ptr<MainWindow> window;
    std::vector<std::unique_ptr<Fl_RGB_Image>> icons; // the desktop's icon, in its sizes
    std::string title;
    std::string windowClass; // WM_CLASS, set as the window is mapped
    int width = 0;
    int height = 0;
    bool enabled = true;
    bool deleteShortcut = false;
    bool everShown = false;
    bool reportFocus = true;
    std::map<ControlId, std::unique_ptr<FltkControl>> controls;
    std::unordered_map<const Fl_Widget*, ControlId> widgetIds;
    std::deque<Event> events;
    std::atomic<bool> woken{false};
    OptionGroups optionGroups;
    std::uint64_t creationCounter = 0;

    // Queues event for the waits; a disabled window reports nothing.
    void post(Event event)
    {
        if (enabled)
            events.push_back(event);
    }
    FltkControl* find(ControlId id)
    {
        auto it = controls.find(id);
        return it == controls.end() ? nullptr : it->second.get();
    }
    const FltkControl* find(ControlId id) const
    {
        auto it = controls.find(id);
        return it == controls.end() ? nullptr : it->second.get();
    }
    std::optional<ControlKind> kindOf(ControlId id) const
    {
        const FltkControl* control = find(id);
        return control ? std::optional(control->kind) : std::nullopt;
    }
    Fl_Group* parentGroup(const FltkControl& control)
    {
        if (control.parent != kNoControl)
            if (FltkControl* panel = find(control.parent))
                return static_cast<Fl_Group*>(panel->widget);
        return window.get();
    }
    void applyFont(FltkControl& control);
    void applyPicture(FltkControl& control);
    void checkOption(FltkControl& chosen);
    void destroy(ControlId id);
    void fitTexts();
    // The callback of every widget that reports a Command (FltkEvents.cpp).
    static void onWidget(Fl_Widget* widget, void* data);
    // The callback of the main window's close box (FltkEvents.cpp).
    static void onCloseBox(Fl_Widget* widget, void* data);
};

} // namespace pf::ui
