#pragma once
// The desktop program: start-up, the event loop and shutdown around one main
// window.

#include "app/Program.h"
#include "ui/Window.h"

#include <string>
#include <vector>

namespace pf::app {

// Opens the real window on the display and runs the program in it, with the
// settings file in the user's own place and the named pictures (a folder, or
// picture files; app/StartPictures.h) in the list. Pictures that cannot be
// opened are told on standard error with exit code 2, before any window.
// Without a display it says so in one line on standard error, points to the
// command line, and returns 1; otherwise it returns 0 once the window was
// closed.
int runDesktopProgram(const std::vector<std::string>& pictures = {});

// Start-up on an open (still hidden) window: the application state and its
// defaults, the connection settings from options.settingsFile, the window
// pictures, the main window with all its controls, the FTP fields seeded, the
// fonts given, the start pictures listed. Leaves the program ready for the
// event loop, on step 1.
void startProgram(Program& program);

// startProgram, runEventLoop until the window is closed, then shutdown.
// Returns the exit code, 0.
int runProgram(ui::Window& window, const ProgramOptions& options = {});

} // namespace pf::app
