#pragma once
// The command line: `pictureforge COMMAND [arguments]`.

#include <string>
#include <vector>

namespace pf::cli {

// Runs the command named by arguments[0] with the rest; returns the exit
// code. An unknown command prints the usage and gives 2.
int runCommandLine(const std::vector<std::string>& arguments);

// One line naming the commands, for the program's own usage messages.
extern const char* const kCommandLineUsage;

} // namespace pf::cli
