#pragma once
// A desktop program on a ScriptedWindow, with its own temporary folder for
// "ftp.dat", source pictures and galleries.

#include "app/DesktopProgram.h"
#include "app/EventLoop.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "tests/support/TempFolder.h"
#include "ui/scripted/ScriptedWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pf::app::testing {

class AppTest : public ::testing::Test {
protected:
    AppTest()
        : window(std::string(kWindowTitle), kClientWidth, kClientHeight), program(window, options())
    {
    }

    ProgramOptions options() const
    {
        ProgramOptions chosen;
        chosen.settingsFile = temp / "ftp.dat";
        chosen.buildJobs = 2;
        return chosen;
    }

    void start() { startProgram(program); }
    // Runs the event loop over everything queued; the script's end closes
    // the window.
    void runScript() { runEventLoop(program); }

    // Rows in the picture list as if a folder had been opened.
    void addRows(int count)
    {
        for (int i = 0; i < count; ++i)
            window.addRow(4, {"bild" + std::to_string(i) + ".jpg", "1.00"});
    }

    // Goes on to step 2 with rows in the list and a save folder.
    void goToStep2With(const std::string& folder)
    {
        if (window.itemCount(4) == 0)
            addRows(1);
        window.type(29, folder);
        window.click(45);
    }

    std::vector<std::string> messageTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& message : window.messages())
            texts.push_back(message.title + ": " + message.text);
        return texts;
    }

    files::testing::TempFolder temp;
    ui::ScriptedWindow window;
    Program program;
};

} // namespace pf::app::testing
