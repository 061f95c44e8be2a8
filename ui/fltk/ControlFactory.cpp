/*
 * Builds the FLTK widget for a control. makeWidget chooses a maker through makerOf by kind; each
 * maker creates the widget at place, sets its look and connects it back to the owning window.
 * Plain widgets use FltkWindow::Impl::onWidget with the FltkControl's address as user data, so
 * that object must stay at one address while the widget lives. Widgets with their own hooks get
 * lambdas that post events to control.owner. Some makers also store typed pointers (list, input,
 * spin) in the FltkControl, which later calls use to reach the widget.
 */
#include "ui/fltk/ControlFactory.h"

#include "ui/DroppedFiles.h"
#include "ui/TextRules.h"
#include "ui/fltk/FltkValues.h"
#include "ui/fltk/HintInput.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Multiline_Input.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Secret_Input.H>

#include <algorithm>
#include <functional>

namespace pf::ui::fltk {

namespace {

// The closed height of a drop-down list; the height it is made with is that
// of its dropped list.
constexpr int kDropDownHeight = 21;

// Reports FocusGained for the control, except while the program itself
// moves the focus (Window::setFocus reports nothing).
std::function<void()> focusReporter(FltkControl& control)
{
    // Owner and id are captured by value, so the reporter holds no reference to the FltkControl
    // itself.
    return [impl = control.owner, id = control.id]() {
        if (impl->reportFocus)
            impl->post(Event::onControl(id, ControlEventType::FocusGained));
    };
}

Fl_Widget* makeListView(FltkControl& control, const ControlSpec& controlSpec, const Rect& place)
{
    // The spec's columns are copied in order into the ListView's own column type.
    std::vector<ListView::Column> columns;
    for (const ListColumn& column : controlSpec.columns)
        columns.push_back({column.heading, column.width});
    auto* list = new ListView(place.x, place.y, place.width, place.height, std::move(columns));
    list->onLeftClick = [impl = control.owner, id = control.id]() {
        impl->post(Event::onControl(id, ControlEventType::LeftClick));
    };
    // A selection change posts a plain Command, while onLeftClick posts LeftClick, so one click
    // can raise both.
    list->onSelectionChange = [impl = control.owner, id = control.id]() {
        impl->post(Event::onControl(id));
    };
    list->onDrop = [impl = control.owner, id = control.id](const std::string& dropped) {
        // A drop that names no local path posts nothing, so a FilesDropped event never carries an
        // empty list.
        if (std::vector<std::string> paths = droppedPaths(dropped); !paths.empty())
            impl->post(Event::filesDropped(id, std::move(paths)));
    };
    control.list = list;
    return list;
}

// Button and ImageButton; the picture of an ImageButton comes with setPicture.
Fl_Widget* makeButton(FltkControl& control, const ControlSpec& controlSpec, const Rect& place)
{
    // Default picks the DefaultButton class; Flat only changes the boxes, so both styles can
    // combine.
    Fl_Button* button = hasStyle(controlSpec.style, ControlStyle::Default)
                            ? new DefaultButton(place.x, place.y, place.width, place.height)
                            : new Fl_Button(place.x, place.y, place.width, place.height, nullptr);
    if (hasStyle(controlSpec.style, ControlStyle::Flat)) {
        button->box(FL_BORDER_BOX);
        button->down_box(FL_BORDER_BOX);
        // The second colour is the one shown while the flat button is held down.
        button->color(FL_BACKGROUND_COLOR, FL_DARK1);
    }
    button->labeltype(kPlainLabel);
    // Only Button takes a caption; an ImageButton's text is ignored.
    if (controlSpec.kind == ControlKind::Button)
        button->copy_label(literalButtonCaption(controlSpec.text).c_str());
    button->callback(FltkWindow::Impl::onWidget, &control);
    return button;
}

Fl_Widget* makeColourSwatch(FltkControl& control, const ControlSpec&, const Rect& place)
{
    auto* button = new Fl_Button(place.x, place.y, place.width, place.height, nullptr);
    button->box(FL_THIN_UP_BOX);
    button->down_box(FL_THIN_DOWN_BOX);
    // The pressed colour is also white, so pressing does not change the fill.
    button->color(FL_WHITE, FL_WHITE);
    button->callback(FltkWindow::Impl::onWidget, &control);
    return button;
}

Fl_Widget* makeDropDownList(FltkControl& control, const ControlSpec& controlSpec, const Rect& place)
{
    // The closed height is capped: a spec height of 200 gives a 21-pixel widget, while a height
    // below 21 is kept.
    auto* choice =
        new Fl_Choice(place.x, place.y, place.width, std::min(place.height, kDropDownHeight));
    for (const std::string& item : controlSpec.items) {
        // Added under a stand-in name and then renamed: add() would read
        // "/", "&" and "_" in the item as menu syntax.
        const int index = choice->add("item");
        choice->replace(index, item.c_str());
        // menu() returns const items, so the cast is needed to change the item's label type.
        const_cast<Fl_Menu_Item*>(choice->menu())[index].labeltype(kPlainLabel);
    }
    // A value of -1, or one past the items, chooses nothing: with 3 items, a value of 3 gives -1,
    // and value(nullptr) leaves the choice empty.
    const int chosen = indexOrNone(controlSpec.value, static_cast<int>(controlSpec.items.size()));
    if (chosen >= 0)
        choice->value(chosen);
    else
        choice->value(static_cast<const Fl_Menu_Item*>(nullptr));
    choice->callback(FltkWindow::Impl::onWidget, &control);
    choice->down_box(FL_BORDER_BOX);
    return choice;
}

Fl_Widget* makeText(FltkControl&, const ControlSpec& controlSpec, const Rect& place)
{
    auto* box = new Fl_Box(place.x, place.y, place.width, place.height);
    box->box(FL_NO_BOX);
    box->labeltype(kPlainLabel);
    box->copy_label(controlSpec.text.c_str());
    // Without Centred the text sits at the top left; it wraps and is clipped at the box.
    box->align(FL_ALIGN_INSIDE | FL_ALIGN_TOP | FL_ALIGN_WRAP | FL_ALIGN_CLIP |
               (hasStyle(controlSpec.style, ControlStyle::Centred) ? 0 : FL_ALIGN_LEFT));
    return box;
}

Fl_Widget* makeImage(FltkControl&, const ControlSpec&, const Rect& place)
{
    auto* box = new Fl_Box(place.x, place.y, place.width, place.height);
    box->box(FL_NO_BOX);
    box->labeltype(kPlainLabel);
    // The picture is anchored at the top left corner.
    box->align(FL_ALIGN_INSIDE | FL_ALIGN_TOP_LEFT);
    return box;
}

template <typename Input> Input* makeFocusReporting(FltkControl& control, const Rect& place)
{
    auto* input = new FocusReporting<Input>(place.x, place.y, place.width, place.height);
    input->onFocus = focusReporter(control);
    return input;
}

template <typename Input>
Input* makeHintInput(FltkControl& control, const ControlSpec& controlSpec, const Rect& place)
{
    auto* input = new HintInput<Input>(place.x, place.y, place.width, place.height);
    input->onFocus = focusReporter(control);
    // Only single-line editable fields reach this path, so a ReadOnly or MultiLine field never
    // shows its hint.
    input->setHint(controlSpec.hint);
    return input;
}

Fl_Widget* makeField(FltkControl& control, const ControlSpec& controlSpec, const Rect& place)
{
    Fl_Input_* input = nullptr;
    // The order of checks decides mixed styles: ReadOnly outranks MultiLine and Password, so
    // ReadOnly|MultiLine gives a single-line Fl_Output, and MultiLine outranks Password.
    if (hasStyle(controlSpec.style, ControlStyle::ReadOnly)) {
        input = makeFocusReporting<Fl_Output>(control, place);
        input->color(FL_BACKGROUND_COLOR);
    } else if (hasStyle(controlSpec.style, ControlStyle::MultiLine)) {
        auto* multi = makeFocusReporting<Fl_Multiline_Input>(control, place);
        multi->wrap(1);
        input = multi;
    } else if (hasStyle(controlSpec.style, ControlStyle::Password)) {
        input = makeHintInput<Fl_Secret_Input>(control, controlSpec, place);
    } else {
        input = makeHintInput<Fl_Input>(control, controlSpec, place);
    }
    // The string returned by withLfBreaks lives until the end of this statement, long enough for
    // value() to take it.
    input->value(hasStyle(controlSpec.style, ControlStyle::MultiLine)
                     ? withLfBreaks(controlSpec.text).c_str()
                     : controlSpec.text.c_str());
    // With FL_WHEN_CHANGED the callback runs on every edit, not only on Enter or loss of focus.
    input->when(FL_WHEN_CHANGED);
    input->callback(FltkWindow::Impl::onWidget, &control);
    control.input = input;
    return input;
}

void makeToggle(Fl_Button& button, FltkControl& control, const ControlSpec& controlSpec)
{
    // The button type is toggle, so FLTK itself unchecks no other option; makeOption records a
    // group number for that instead.
    button.type(FL_TOGGLE_BUTTON);
    button.labeltype(kPlainLabel);
    button.copy_label(literalButtonCaption(controlSpec.text).c_str());
    button.callback(FltkWindow::Impl::onWidget, &control);
}

Fl_Widget* makeCheckBox(FltkControl& control, const ControlSpec& controlSpec, const Rect& place)
{
    auto* button = new Fl_Check_Button(place.x, place.y, place.width, place.height);
    makeToggle(*button, control, controlSpec);
    return button;
}

Fl_Widget* makeOption(FltkControl& control, const ControlSpec& controlSpec, const Rect& place)
{
    auto* button = new Fl_Round_Button(place.x, place.y, place.width, place.height);
    makeToggle(*button, control, controlSpec);
    // Groups follow call order, so options must be made in the order their groups are meant to
    // form.
    control.optionGroup = control.owner->optionGroups.groupOfNewOption(controlSpec.style);
    return button;
}

Fl_Widget* makeSpin(FltkControl& control, const ControlSpec& controlSpec, const Rect& place)
{
    auto* spin = new SpinBox(place.x, place.y, place.width, place.height);
    spin->setRange(controlSpec.minimum, controlSpec.maximum);
    spin->setValue(controlSpec.value);
    // The edit text is written from the value as the spin reads it back, not from the spec's text.
    spin->input().value(std::to_string(spin->value()).c_str());
    spin->input().onFocus = focusReporter(control);
    spin->onChange = [impl = control.owner, id = control.id]() {
        impl->post(Event::onControl(id));
    };
    control.spin = spin;
    // input points at the spin's edit part, so text and focus calls reach it like a field.
    control.input = &spin->input();
    return spin;
}

Fl_Widget* makeSlider(FltkControl& control, const ControlSpec& controlSpec, const Rect& place)
{
    auto* slider = new TickSlider(place.x, place.y, place.width, place.height);
    slider->bounds(controlSpec.minimum, controlSpec.maximum);
    slider->step(1);
    // firstValue keeps the start inside the range: a range of 0..10 with a value of 15 starts at
    // 10.
    slider->value(firstValue(controlSpec));
    slider->callback(FltkWindow::Impl::onWidget, &control);
    return slider;
}

// Its value is set once the control is stored (FltkWindow::setValue).
Fl_Widget* makeProgressBar(FltkControl&, const ControlSpec&, const Rect& place)
{
    auto* progress = new Fl_Progress(place.x, place.y, place.width, place.height);
    progress->box(FL_THIN_DOWN_BOX);
    // The second colour is the bar's fill.
    progress->color(FL_BACKGROUND2_COLOR, FL_SELECTION_COLOR);
    return progress;
}

Fl_Widget* makeFrame(FltkControl&, const ControlSpec&, const Rect& place)
{
    auto* box = new Fl_Box(place.x, place.y, place.width, place.height);
    box->box(FL_BORDER_FRAME);
    box->color(FL_BLACK);
    return box;
}

Fl_Widget* makeGroupBox(FltkControl&, const ControlSpec&, const Rect& place)
{
    auto* box = new Fl_Box(place.x, place.y, place.width, place.height);
    box->box(FL_ENGRAVED_FRAME);
    return box;
}

Fl_Widget* makePanel(FltkControl&, const ControlSpec&, const Rect& place)
{
    auto* group = new Fl_Group(place.x, place.y, place.width, place.height);
    // The Fl_Group constructor makes the new group current; end() closes it so later widgets do
    // not fall into it.
    group->end();
    group->box(FL_UP_BOX);
    // With no resizable child, the panel's children keep their places.
    group->resizable(nullptr);
    return group;
}

using Maker = Fl_Widget* (*)(FltkControl&, const ControlSpec&, const Rect&);

Maker makerOf(ControlKind kind)
{
    switch (kind) {
    case ControlKind::ListView:
        return makeListView;
    case ControlKind::Button:
    case ControlKind::ImageButton:
        return makeButton;
    case ControlKind::ColourSwatch:
        return makeColourSwatch;
    case ControlKind::DropDownList:
        return makeDropDownList;
    case ControlKind::Text:
        return makeText;
    case ControlKind::Image:
        return makeImage;
    case ControlKind::Field:
        return makeField;
    case ControlKind::CheckBox:
        return makeCheckBox;
    case ControlKind::Option:
        return makeOption;
    case ControlKind::Spin:
        return makeSpin;
    case ControlKind::Slider:
        return makeSlider;
    case ControlKind::ProgressBar:
        return makeProgressBar;
    case ControlKind::Frame:
        return makeFrame;
    case ControlKind::GroupBox:
        return makeGroupBox;
    case ControlKind::Panel:
        return makePanel;
    }
    // Reached only for a value outside the enumerators, which then gets a Frame.
    return makeFrame;
}

} // namespace

void makeWidget(FltkControl& control, const ControlSpec& controlSpec, const Rect& place)
{
    // Widgets made now must not land in whatever group FLTK has open.
    Fl_Group::current(nullptr);
    control.widget = makerOf(controlSpec.kind)(control, controlSpec, place);
    // Cleared again in case a maker leaves a group of its own current; when this returns, the new
    // widget in control.widget has not been added to any group here.
    Fl_Group::current(nullptr);
}

} // namespace pf::ui::fltk
