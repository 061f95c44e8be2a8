#pragma once
// The control factory of FltkWindow: the FLTK widget of each control kind,
// one function per kind, as FLTK keeps one file per widget. Private to
// ui/fltk/.

#include "ui/fltk/WindowState.h"

namespace pf::ui::fltk {

// Makes the widget of control (its owner, id, kind and style already set)
// from controlSpec at place, in FLTK's window coordinates (a panel's offset
// already added), and wires its callbacks to the owner's event queue. Sets
// control.widget and, for the kinds that have them, control.input,
// control.list, control.spin and control.optionGroup. The widget belongs to
// no group yet.
void makeWidget(FltkControl& control, const ControlSpec& controlSpec, const Rect& place);

} // namespace pf::ui::fltk
