#pragma once
// A private X server for the tests of the real window: Xvfb started on a
// display it picks itself, DISPLAY pointed at it, stopped when the test
// process ends. Plus the outside tools that act on it as a user would.

#include <string>
#include <vector>

namespace pf::ui::test {

// Starts Xvfb once per process (1024 x 768, 24 bits) and sets DISPLAY.
// Returns false with a message when it cannot be started.
bool ensureXServer(std::string& problem);

// Runs a program with an argument vector and waits for it; its standard
// output is returned in output when asked. Returns the exit code (-1 when
// it could not run).
int runProgram(const std::vector<std::string>& argv, std::string* output = nullptr);

// The X window id of the visible window whose title is exactly title,
// waiting up to timeoutSeconds for it; 0 when none came.
unsigned long findWindowByTitle(const std::string& title, int timeoutSeconds = 10);

// Asks window to close as a window manager's close box does
// (WM_DELETE_WINDOW).
void sendCloseRequest(unsigned long window);

// Saves a screenshot of the whole screen as a PNG file.
bool takeScreenshot(const std::string& path);

} // namespace pf::ui::test
