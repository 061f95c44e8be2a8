/*
 * Starts a private Xvfb server and drives its windows with outside tools for UI tests. Xvfb is
 * spawned with descriptor 3 as a pipe on which it writes the display number it picked. DISPLAY is
 * then set to that display, and a stop at process exit is registered. The shared pid g_xvfb
 * records whether the server runs. ensureXServer must come first, so that the xdotool and import
 * runs started through runProgram inherit DISPLAY. answerWindowWithKeys combines findWindowByTitle
 * and windowVisible to focus and type into a dialog, falling back to sendCloseRequest, which posts
 * WM_DELETE_WINDOW through Xlib.
 */
#include "tests/ui/XServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace pf::ui::test {

namespace {

// Pid of the running Xvfb, 0 when none; it makes ensureXServer start the server only once, and
// stopXServer resets it.
pid_t g_xvfb = 0;

void stopXServer()
{
    if (g_xvfb > 0) {
        kill(g_xvfb, SIGTERM);
        int status = 0;
        // Reaping the child leaves no zombie, and the reset to 0 lets a later ensureXServer start
        // a new server.
        waitpid(g_xvfb, &status, 0);
        g_xvfb = 0;
    }
}

} // namespace

bool ensureXServer(std::string& problem)
{
    if (g_xvfb > 0)
        return true;
    int fds[2];
    if (pipe(fds) != 0) {
        problem = "pipe failed";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The read end may itself be descriptor 3: close it before the write
    // end takes that number.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // "-displayfd 3" makes Xvfb write its display number to descriptor 3, so the pipe's write end
    // must become that descriptor in the child.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24",
                                     "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int error = posix_spawnp(&g_xvfb, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end so the read loop below gets end of file if Xvfb exits without
    // writing, instead of blocking forever.
    close(fds[1]);
    if (error != 0) {
        close(fds[0]);
        g_xvfb = 0;
        problem = std::string("cannot start Xvfb: ") + std::strerror(error);
        return false;
    }
    std::string number;
    char c = 0;
    // Reads byte by byte up to the newline; for example "99\n" gives number "99" and DISPLAY
    // ":99".
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty()) {
        stopXServer();
        problem = "Xvfb did not report its display";
        return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    // Registered only after a successful start, and later calls return early, so it is registered
    // at most once.
    std::atexit(stopXServer);
    return true;
}

int runProgram(const std::vector<std::string>& args, std::string* output)
{
    int fds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output) {
        if (pipe(fds) != 0)
            return -1;
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    }
    // posix_spawnp needs non-const char*, so mutable copies are kept alive until the spawn
    // returns.
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (auto& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp searches PATH for argv[0], and the child inherits environ, including DISPLAY.
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (output)
        close(fds[1]);
    if (error != 0) {
        if (output)
            close(fds[0]);
        return -1;
    }
    if (output) {
        char buffer[256];
        ssize_t got = 0;
        // Draining the pipe to end of file before waitpid keeps the child from blocking on a full
        // pipe.
        while ((got = read(fds[0], buffer, sizeof buffer)) > 0)
            output->append(buffer, static_cast<std::size_t>(got));
        close(fds[0]);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal also yields -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

unsigned long findWindowByTitle(const std::string& title, int timeoutSeconds)
{
    std::string output;
    // timeout bounds xdotool's --sync wait, and the anchors make the pattern match the whole
    // title. strtoul reads only the first id printed; empty output gives 0.
    runProgram({"timeout", std::to_string(timeoutSeconds), "xdotool", "search", "--sync",
                "--onlyvisible", "--name", "^" + title + "$"},
               &output);
    return std::strtoul(output.c_str(), nullptr, 10);
}

bool windowVisible(const std::string& title)
{
    std::string ids;
    // xdotool search exits 0 only when a window matched; the output is captured just to keep it
    // off the console.
    return runProgram({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, &ids) ==
           0;
}

bool answerWindowWithKeys(const std::string& title, const KeyAnswer& answer, int attempts)
{
    using namespace std::chrono_literals;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // Looked up anew each time: a dialog may replace its first window.
        const unsigned long window = findWindowByTitle(title, attempt == 0 ? 20 : 1);
        if (window == 0)
            return attempt > 0;
        const std::string id = std::to_string(window);
        runProgram({"xdotool", "windowraise", id});
        runProgram({"xdotool", "mousemove", "--window", id, "40", "40"});
        // Without a window manager nobody hands the dialog the keyboard; a
        // toolkit that was never told it has the focus may drop the keys.
        runProgram({"xdotool", "windowfocus", id});
        std::this_thread::sleep_for(500ms);
        for (const std::string& key : answer.keys)
            runProgram({"xdotool", "key", "--clearmodifiers", key});
        if (!answer.text.empty())
            runProgram({"xdotool", "type", "--delay", "10", answer.text});
        for (const std::string& key : answer.keysAfter) {
            std::this_thread::sleep_for(300ms);
            runProgram({"xdotool", "key", "--clearmodifiers", key});
        }
        // Polls up to 50 × 100 ms = 5 s for the window to go away.
        for (int tries = 0; tries < 50 && windowVisible(title); ++tries)
            std::this_thread::sleep_for(100ms);
        if (!windowVisible(title))
            return true;
    }
    if (!windowVisible(title))
        return true;
    // Still open: close it as a window manager's close box would, so the
    // caller waiting inside the dialog gets its answer (a cancel) and the
    // test fails instead of hanging.
    if (const unsigned long window = findWindowByTitle(title, 1))
        sendCloseRequest(window);
    return false;
}

void sendCloseRequest(unsigned long window)
{
    // A separate connection to DISPLAY is opened and closed on each call.
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    // A ClientMessage of type WM_PROTOCOLS carrying WM_DELETE_WINDOW in its first 32-bit slot is
    // the standard ICCCM close request.
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, the event goes to the client that created the window.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
}

bool takeScreenshot(const std::string& path)
{
    // ImageMagick's import grabs the root window and picks the file format from the path's
    // extension.
    return runProgram({"import", "-window", "root", path}) == 0;
}

} // namespace pf::ui::test
