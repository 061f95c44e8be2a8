#pragma once
// Program: everything the desktop program holds for its whole run, handed to
// every handler: the window, the application state, the image slots and the
// form's step.

#include "app/ApplicationState.h"
#include "app/PreviewCache.h"
#include "imaging/store/ImageStore.h"
#include "publish/ConnectionSettings.h"
#include "ui/Window.h"

#include <string>
#include <utility>
#include <vector>

namespace pf::app {

enum class WizardStep { Step1, Step2 };

struct ProgramOptions {
    // The connection settings file, read at start-up and written by the
    // panel's "Speichern" (publish/SettingsLocation.h); empty: none.
    std::string settingsFile;
    // Pictures to list at start-up, as the folder button or the single-files
    // button would list them: one folder, or picture files (absolute paths).
    std::string startFolder;
    std::vector<std::string> startFiles;
    // Where the link button looks for the help page, in order
    // (app/HelpPage.h); none found: it says so.
    std::vector<std::string> helpPages;
    // Worker threads of a build; 0 is one per core.
    int buildJobs = 0;
};

inline publish::SettingsLocation settingsLocation(const ProgramOptions& options)
{
    return {options.settingsFile};
}

struct Program {
    Program(ui::Window& programWindow, ProgramOptions programOptions)
        : window(programWindow), options(std::move(programOptions))
    {
    }

    ui::Window& window;
    ProgramOptions options;
    ApplicationState state;
    imaging::ImageStore images;
    WizardStep step = WizardStep::Step1;
    // Preview pictures prepared ahead of the clicks that show them.
    PreviewCache previewCache;
};

} // namespace pf::app
