#include "tests/support/XServer.h"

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
#include <sstream>
#include <thread>

extern char** environ;

namespace pf::ui::test {

namespace {

pid_t g_xvfb = 0;

void stopXServer()
{
    if (g_xvfb > 0) {
        kill(g_xvfb, SIGTERM);
        int status = 0;
        waitpid(g_xvfb, &status, 0);
        g_xvfb = 0;
    }
}

} // namespace

bool waitUntil(std::chrono::milliseconds timeout, const std::function<bool()>& done,
               std::chrono::milliseconds interval)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(interval);
    }
}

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
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // -noreset: by default the server resets when its last client leaves
    // and refuses connections while it does, so a test whose probe, xdotool
    // or first window closes just before the next one connects would fail
    // at random.
    std::vector<std::string> args = {"Xvfb",        "-displayfd", "3",   "-screen", "0",
                                     "1024x768x24", "-nolisten",  "tcp", "-noreset"};
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int error = posix_spawnp(&g_xvfb, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (error != 0) {
        close(fds[0]);
        g_xvfb = 0;
        problem = std::string("cannot start Xvfb: ") + std::strerror(error);
        return false;
    }
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty()) {
        stopXServer();
        problem = "Xvfb did not report its display";
        return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    std::atexit(stopXServer);
    // The display must take a client before a program the test starts is
    // the first to try.
    const bool reachable = waitUntil(std::chrono::seconds(15), [] {
        Display* display = XOpenDisplay(nullptr);
        if (display)
            XCloseDisplay(display);
        return display != nullptr;
    });
    if (!reachable) {
        problem = "Xvfb reported display :" + number + " but refuses connections";
        return false;
    }
    return true;
}

int runProgram(const std::vector<std::string>& args, std::string* output, bool withErrors)
{
    int fds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output) {
        if (pipe(fds) != 0)
            return -1;
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        if (withErrors)
            posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    }
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (auto& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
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
        while ((got = read(fds[0], buffer, sizeof buffer)) > 0)
            output->append(buffer, static_cast<std::size_t>(got));
        close(fds[0]);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

// One look for visible windows titled exactly title. xdotool walks every
// window of the server, and one destroyed during the walk (a dialog going
// away) kills it with an X error; such a look says nothing, so sound is
// false and the caller looks again.
// The extended regular expression xdotool matches a title with: the
// title's own characters, punctuation escaped ("Ohne Verschlüsselung?"), and
// each letter beyond ASCII as any one to four bytes, since the title
// property may hold it in UTF-8 or Latin-1.
std::string titlePattern(const std::string& title)
{
    std::string pattern = "^";
    for (std::size_t i = 0; i < title.size(); ++i) {
        const auto byte = static_cast<unsigned char>(title[i]);
        if (byte >= 0x80) {
            while (i + 1 < title.size() &&
                   (static_cast<unsigned char>(title[i + 1]) & 0xC0) == 0x80)
                ++i;
            pattern += ".{1,4}";
        } else if (std::string_view("\\^$.|?*+()[]{}").find(title[i]) != std::string_view::npos) {
            pattern += '\\';
            pattern += title[i];
        } else {
            pattern += title[i];
        }
    }
    return pattern + "$";
}

std::vector<unsigned long> lookForWindows(const std::string& title, bool& sound)
{
    std::string output;
    const int code = runProgram(
        {"xdotool", "search", "--onlyvisible", "--name", titlePattern(title)}, &output, true);
    std::vector<unsigned long> windows;
    sound = code == 0 || (code == 1 && output.find("Error") == std::string::npos);
    if (code != 0)
        return windows;
    std::istringstream lines(output);
    for (unsigned long id = 0; lines >> id;)
        windows.push_back(id);
    return windows;
}

} // namespace

unsigned long findWindowByTitle(const std::string& title, int timeoutSeconds)
{
    unsigned long found = 0;
    waitUntil(std::chrono::seconds(timeoutSeconds), [&] {
        bool sound = false;
        if (const auto windows = lookForWindows(title, sound); !windows.empty())
            found = windows.front();
        return found != 0;
    });
    return found;
}

bool windowVisible(const std::string& title)
{
    using namespace std::chrono_literals;
    for (int look = 0; look < 20; ++look) {
        bool sound = false;
        const bool found = !lookForWindows(title, sound).empty();
        if (sound)
            return found;
        std::this_thread::sleep_for(50ms);
    }
    return true; // never seen for sure: assume it is still there
}

bool waitWindowGone(const std::string& title, int timeoutSeconds)
{
    return waitUntil(std::chrono::seconds(timeoutSeconds), [&] { return !windowVisible(title); });
}

bool answerWindowWithKeys(const std::string& title, const KeyAnswer& answer, int attempts)
{
    using namespace std::chrono_literals;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // Looked up anew each time: a dialog may replace its first window.
        // The first time the dialog is given long to come: a toolkit's
        // first dialog on a fresh machine can take many seconds to start.
        const unsigned long window = findWindowByTitle(title, attempt == 0 ? 60 : 1);
        if (window == 0)
            return attempt > 0 && !windowVisible(title);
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
        if (waitWindowGone(title, 5))
            return true;
    }
    // Still open: close it as a window manager's close box would, so the
    // caller waiting inside the dialog gets its answer (a cancel) and the
    // test fails instead of hanging.
    for (int close = 0; close < 3 && windowVisible(title); ++close) {
        if (const unsigned long window = findWindowByTitle(title, 1))
            sendCloseRequest(window);
        waitWindowGone(title, 2);
    }
    return false;
}

void sendCloseRequest(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
}

bool takeScreenshot(const std::string& path)
{
    return runProgram({"import", "-window", "root", path}) == 0;
}

} // namespace pf::ui::test
