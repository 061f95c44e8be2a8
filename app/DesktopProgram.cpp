#include "app/DesktopProgram.h"

#include "app/ControlIds.h"
#include "app/EventLoop.h"
#include "app/HelpPage.h"
#include "app/MainWindow.h"
#include "app/PictureListHandlers.h"
#include "app/PublishingPanel.h"
#include "app/StartPictures.h"
#include "app/WindowPictures.h"
#include "common/TextEncoding.h"
#include "ui/fltk/FltkWindow.h"

#include <cstdio>
#include <filesystem>

namespace pf::app {

using namespace controls;

void startProgram(Program& program)
{
    program.state = ApplicationState{};
    program.state.connectionSettings =
        publish::loadConnectionSettings(settingsLocation(program.options));
    loadWindowPictures(program.images);

    buildMainWindow(program.window, program.images);
    program.step = WizardStep::Step1;

    showConnectionSettings(program, program.state.connectionSettings);
    applyControlFonts(program.window);

    if (!program.options.startFolder.empty())
        listPictureFolder(program, program.options.startFolder);
    else if (!program.options.startFiles.empty())
        listPictureFiles(program, program.options.startFiles);
}

int runProgram(ui::Window& window, const ProgramOptions& options)
{
    Program program(window, options);
    startProgram(program);
    runEventLoop(program);
    // Everything the program holds (image slots, controls, the window) is
    // released as the Program and the window go; nothing is saved on the way
    // out.
    return 0;
}

int runDesktopProgram(const std::vector<std::string>& pictures)
{
    std::error_code error;
    const std::string workingFolder = std::filesystem::current_path(error).string();
    auto named = resolveStartPictures(pictures, workingFolder);
    if (!named) {
        std::fprintf(stderr, "pictureforge: %s\n", text::terminalSafe(named.error()).c_str());
        return 2;
    }
    ProgramOptions options;
    options.settingsFile = publish::userSettingsLocation().file;
    options.startFolder = named->folder;
    options.startFiles = named->files;
    options.helpPages = helpPageCandidates();

    // The window is opened first, hidden, so that a missing display is told
    // before anything else happens; the controls come later with the
    // start-up.
    auto window = ui::FltkWindow::open(kWindowTitle, kClientWidth, kClientHeight);
    if (!window) {
        std::fprintf(stderr,
                     "pictureforge: cannot open the window: %s. "
                     "For the command line see: pictureforge build --help\n",
                     window.error().c_str());
        return 1;
    }
    return runProgram(**window, options);
}

} // namespace pf::app
