#pragma once
// A private X server for the tests of the real window: Xvfb started on a
// display it picks itself, DISPLAY pointed at it, stopped when the test
// process ends. Plus the outside tools that act on it as a user would.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace pf::ui::test {

// Asks done every interval until it says yes or timeout has passed (it is
// always asked at least once); returns its last answer.
bool waitUntil(std::chrono::milliseconds timeout, const std::function<bool()>& done,
               std::chrono::milliseconds interval = std::chrono::milliseconds(100));

// Starts Xvfb once per process (1024 x 768, 24 bits) and sets DISPLAY.
// Returns false with a message when it cannot be started.
bool ensureXServer(std::string& problem);

// Runs a program with an argument vector and waits for it; its standard
// output is returned in output when asked, with its standard error mixed in
// when withErrors is set. Returns the exit code (-1 when it could not run).
int runProgram(const std::vector<std::string>& argv, std::string* output = nullptr,
               bool withErrors = false);

// The X window id of the visible window whose title is exactly title,
// waiting up to timeoutSeconds for it; 0 when none came.
unsigned long findWindowByTitle(const std::string& title, int timeoutSeconds = 10);

// True while a visible window titled exactly title exists.
bool windowVisible(const std::string& title);

// Waits up to timeoutSeconds for every visible window titled title to go;
// true when none is left.
bool waitWindowGone(const std::string& title, int timeoutSeconds);

// What a user at the keyboard does to answer a dialog: keys pressed, then
// text typed, then, after a pause (a location field may be completing what
// was typed), keysAfter pressed.
struct KeyAnswer {
    std::vector<std::string> keys;
    std::string text;
    std::vector<std::string> keysAfter;
};

// Waits up to 60 s for the window titled title, raises it (without a window
// manager a dialog may open beneath the main window), puts the pointer on it
// (X gives the keys to the window under the pointer) and gives the answer.
// A loaded machine may drop keys while a dialog is still starting, so while
// the window stays open the answer is given again, up to attempts times.
// True when the window went away.
bool answerWindowWithKeys(const std::string& title, const KeyAnswer& answer, int attempts = 3);

// Asks window to close as a window manager's close box does
// (WM_DELETE_WINDOW).
void sendCloseRequest(unsigned long window);

// Saves a screenshot of the whole screen as a PNG file.
bool takeScreenshot(const std::string& path);

} // namespace pf::ui::test
