#pragma once
// The command line: `pictureforge COMMAND [arguments]`, and how the
// program tells a command from pictures to open in the window.

#include "cli/CommandHelp.h"

#include <string>
#include <vector>

namespace pf::cli {

// Whether the arguments are for the command line rather than the window.
// The first argument decides: a command word ("build", "rotate", "help") or
// an option ("--help", "--version", any other "-..." which is then
// reported as unknown) means the command line. Anything else names pictures
// or a folder for the window; so does a first argument "--", after which
// every argument is a path: `pictureforge -- build` (or `./build`) opens a
// picture named "build". No arguments: the window.
bool isCommandLine(const std::vector<std::string>& arguments);

// The paths the window is to open: the arguments without a leading "--".
std::vector<std::string> picturesToOpen(const std::vector<std::string>& arguments);

// Runs the command named by arguments[0] with the rest; returns the exit
// code. An unknown command prints the usage and gives 2.
int runCommandLine(const std::vector<std::string>& arguments);

// The program as a whole (the window, the commands, the files and the
// environment it reads), and every command: the manual page's sources.
const CommandHelp& programHelp();
std::vector<const CommandHelp*> commandHelps();

// "pictureforge 1.2.3", the version given to the build in one place.
std::string versionLine();

} // namespace pf::cli
