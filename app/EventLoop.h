#pragma once
// runEventLoop: takes the window's events one at a time and runs their
// handlers until the window is closed.
//
// One turn: sample rows and columns from kRows and kColumns; wait for an event;
// on the Delete shortcut remove the selected picture (when the list has
// rows); apply the publishing panel's enabling rule; for a control event run
// its handler, then for the list: the preview after a click or a move of the
// selection by keyboard, the pictures of a drop. A close request ends the
// loop.

#include "app/Program.h"
#include "ui/Event.h"

namespace pf::app {

void runEventLoop(Program& program);

// One event as the loop handles it; returns false for a close request.
bool handleEvent(Program& program, const ui::Event& event);

// Runs the handler the dispatch table names for a control event; nothing
// for controls without one.
void dispatchControlEvent(Program& program, ui::ControlId control);

} // namespace pf::app
