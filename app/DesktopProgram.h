#pragma once
// The desktop program: start-up, the event loop and shutdown around one main
// window.

#include "app/Program.h"
#include "ui/Window.h"

namespace pf::app {

// Opens the real window on the display and runs the program in it. Without a
// display it says so in one line on standard error, points to the command
// line, and returns 1; otherwise it returns 0 once the window was closed.
int runDesktopProgram();

// Start-up on an open (still hidden) window: the application state and its
// defaults, the connection settings from options.settingsFile, the window
// pictures, the main window with all its controls, the FTP fields seeded, the
// fonts given. Leaves the program ready for the event loop, on step 1.
void startProgram(Program& program);

// startProgram, runEventLoop until the window is closed, then shutdown.
// Returns the exit code, 0.
int runProgram(ui::Window& window, const ProgramOptions& options = {});

} // namespace pf::app
