// The real program in a real window: `pictureforge` started on a private X
// server, found by its title, looked at in a screenshot, driven with the
// mouse, and closed.

#include "app/MainWindow.h"
#include "files/AtomicFile.h"
#include "files/InputFile.h"
#include "imaging/Decode.h"
#include "imaging/jpeg/JpegCodec.h"
#include "tests/app/RampPicture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace pf::app::testing {
namespace {

using ui::test::findWindowByTitle;
using ui::test::runProgram;
using ui::test::windowVisible;

// A program started in the background in its own folder, with the given
// environment; its standard error goes to a file. Killed if still running
// when the test ends.
class Started {
public:
    Started(const std::vector<std::string>& arguments, const std::string& folder,
            const std::vector<std::string>& environment)
        : m_errors(folder + "stderr.txt")
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, m_errors.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> argumentCopies = arguments;
        std::vector<std::string> environmentCopies = environment;
        std::vector<char*> argv;
        std::vector<char*> envp;
        for (auto& argument : argumentCopies)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        for (auto& variable : environmentCopies)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Started()
    {
        if (m_pid > 0 && !m_exitCode) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    bool running() const { return m_pid > 0; }

    // The exit code once the program has ended within timeout; nothing
    // otherwise (a signal counts as -1).
    std::optional<int> exitCode(std::chrono::seconds timeout)
    {
        ui::test::waitUntil(
            timeout,
            [this] {
                int status = 0;
                if (!m_exitCode && m_pid > 0 && waitpid(m_pid, &status, WNOHANG) == m_pid)
                    m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return m_exitCode || m_pid <= 0;
            },
            std::chrono::milliseconds(20));
        return m_exitCode;
    }

    std::string errors() const
    {
        const auto bytes = files::readWholeFile(m_errors);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }

private:
    std::string m_errors;
    pid_t m_pid = 0;
    std::optional<int> m_exitCode;
};

// The environment of this process with DISPLAY set or removed.
std::vector<std::string> environmentWith(const char* display)
{
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable)
        if (std::string(*variable).rfind("DISPLAY=", 0) != 0)
            environment.emplace_back(*variable);
    if (display)
        environment.push_back(std::string("DISPLAY=") + display);
    return environment;
}

// Width and height of an X window, from xdotool.
std::pair<int, int> windowSize(unsigned long window)
{
    std::string output;
    runProgram({"xdotool", "getwindowgeometry", std::to_string(window)}, &output);
    const auto at = output.find("Geometry: ");
    int width = 0;
    int height = 0;
    char by = 0;
    if (at != std::string::npos)
        std::istringstream(output.substr(at + 10)) >> width >> by >> height;
    return {width, height};
}

void clickAt(unsigned long window, int x, int y)
{
    runProgram({"xdotool", "mousemove", "--sync", "--window", std::to_string(window),
                std::to_string(x), std::to_string(y), "click", "1"});
}

TEST(DesktopWindow, OpensShowsTheFormComplainsAboutAnEmptyListAndCloses)
{
    std::string problem;
    ASSERT_TRUE(ui::test::ensureXServer(problem)) << problem;
    files::testing::TempFolder home;
    Started program({PF_PICTUREFORGE}, home.path(), environmentWith(std::getenv("DISPLAY")));
    ASSERT_TRUE(program.running());

    const unsigned long main = findWindowByTitle(std::string(kWindowTitle), 20);
    ASSERT_NE(main, 0u) << program.errors();
    EXPECT_EQ(windowSize(main), (std::pair{kClientWidth, kClientHeight}));
    // The desktop groups the window with the menu entry by its class, and
    // shows the icon it carries.
    std::string properties;
    runProgram({"xprop", "-id", std::to_string(main), "WM_CLASS", "_NET_WM_ICON"}, &properties);
    EXPECT_NE(properties.find("WM_CLASS(STRING) = \"pictureforge\", \"pictureforge\""),
              std::string::npos)
        << properties;
    EXPECT_NE(properties.find("_NET_WM_ICON(CARDINAL) = \tIcon (16 x 16)"), std::string::npos)
        << properties.substr(0, 400);
    EXPECT_NE(properties.find("Icon (128 x 128)"), std::string::npos);
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // let it paint
    EXPECT_TRUE(ui::test::takeScreenshot("desktop-window-step1.png"));

    clickAt(main, 530, 550); // "Weiter"
    const unsigned long error = findWindowByTitle("Fehler", 10);
    ASSERT_NE(error, 0u) << "no message window after \"Weiter\"";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(ui::test::takeScreenshot("desktop-window-error.png"));

    // Its OK button sits centred at the bottom.
    const auto [width, height] = windowSize(error);
    clickAt(error, width / 2, height - 16 - 12);
    EXPECT_TRUE(ui::test::waitWindowGone("Fehler", 5)) << "the message window stayed";

    ui::test::sendCloseRequest(main);
    EXPECT_EQ(program.exitCode(std::chrono::seconds(10)), 0) << program.errors();
    EXPECT_EQ(program.errors(), "");
}

// Where the window lies on the screen, from xdotool.
std::pair<int, int> windowPosition(unsigned long window)
{
    std::string output;
    runProgram({"xdotool", "getwindowgeometry", std::to_string(window)}, &output);
    const auto at = output.find("Position: ");
    int x = 0;
    int y = 0;
    char comma = 0;
    if (at != std::string::npos)
        std::istringstream(output.substr(at + 10)) >> x >> comma >> y;
    return {x, y};
}

void writeJpeg(const std::string& path, int width, int height)
{
    ASSERT_TRUE(imaging::writeJpegFile(path, testing::ramp(width, height), 9));
}

// The folder is opened through the desktop's own folder chooser, driven by
// the keyboard as a user would: its location field (Ctrl+L), the path,
// Return. Without a window manager the chooser may open beneath the main
// window, and X gives the keys to the window under the pointer, so the
// chooser is raised and the pointer put on it first.
TEST(DesktopWindow, OpensAFolderThroughTheChooserAndPreviewsTheClickedRow)
{
    std::string problem;
    ASSERT_TRUE(ui::test::ensureXServer(problem)) << problem;
    files::testing::TempFolder home;
    home.makeFolder("fotos");
    writeJpeg(home / "fotos/berg.jpg", 1600, 1200);
    writeJpeg(home / "fotos/breit.jpg", 1920, 1080);
    Started program({PF_PICTUREFORGE}, home.path(), environmentWith(std::getenv("DISPLAY")));
    ASSERT_TRUE(program.running());
    const unsigned long main = findWindowByTitle(std::string(kWindowTitle), 20);
    ASSERT_NE(main, 0u) << program.errors();

    clickAt(main, 261, 307); // image button "Verzeichnis:"
    const unsigned long chooser = findWindowByTitle("Verzeichnis", 20);
    ASSERT_NE(chooser, 0u) << "no folder chooser";
    // The location field (Ctrl+L) takes the path; Return after a pause takes
    // it as it stands, whatever the field completed.
    EXPECT_TRUE(ui::test::answerWindowWithKeys(
        "Verzeichnis", {{"ctrl+l", "ctrl+a"}, home / "fotos/", {"Return"}}));
    ASSERT_FALSE(windowVisible("Verzeichnis")) << "the chooser stayed open";

    // The first row sits below the list's top (76) and its headings.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    clickAt(main, 60, 105);

    // The 200 x 150 preview is centred on (537, 177): its centre shows the
    // middle of the picture, its corners the picture's corners. A busy
    // machine may take a while to decode and paint it, so the screen is
    // looked at until it shows the preview or ten seconds have passed.
    const auto [left, top] = windowPosition(main);
    const auto near = [](imaging::Rgb colour, int r, int g) {
        return std::abs(colour.r - r) < 30 && std::abs(colour.g - g) < 30 &&
               std::abs(colour.b - 90) < 30;
    };
    std::array<bool, 3> seen{};
    std::string screenProblem;
    ui::test::waitUntil(
        std::chrono::seconds(10),
        [&] {
            if (!ui::test::takeScreenshot("desktop-window-preview.png")) {
                screenProblem = "no screenshot";
                return true;
            }
            const auto screen = imaging::readImageFile("desktop-window-preview.png");
            if (!screen) {
                screenProblem = screen.error();
                return true;
            }
            seen = {near(screen->pixel(left + 537, top + 177), 127, 127),
                    near(screen->pixel(left + 437 + 3, top + 102 + 3), 0, 0),
                    near(screen->pixel(left + 637 - 4, top + 252 - 4), 255, 255)};
            return seen == std::array{true, true, true};
        },
        std::chrono::milliseconds(300));
    ASSERT_EQ(screenProblem, "");
    EXPECT_TRUE(seen[0]) << "the preview's centre";
    EXPECT_TRUE(seen[1]) << "the preview's top left corner";
    EXPECT_TRUE(seen[2]) << "the preview's bottom right corner";

    ui::test::sendCloseRequest(main);
    EXPECT_EQ(program.exitCode(std::chrono::seconds(10)), 0) << program.errors();
    EXPECT_EQ(program.errors(), "");
}

TEST(DesktopWindow, WithoutDisplayPointsToTheCommandLine)
{
    files::testing::TempFolder home;
    Started program({PF_PICTUREFORGE}, home.path(), environmentWith(nullptr));
    ASSERT_TRUE(program.running());
    EXPECT_EQ(program.exitCode(std::chrono::seconds(10)), 1);
    const std::string errors = program.errors();
    EXPECT_NE(errors.find("pictureforge build --help"), std::string::npos) << errors;
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line: " << errors;
}

} // namespace
} // namespace pf::app::testing
