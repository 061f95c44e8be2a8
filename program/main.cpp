// pictureforge: the desktop program without arguments or with pictures to
// open; the command line with a command ("build", "rotate") or an option.
// cli/CommandLine.h holds the rule that tells the two apart.

#include "app/DesktopProgram.h"
#include "cli/CommandLine.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (pf::cli::isCommandLine(arguments))
        return pf::cli::runCommandLine(arguments);
    return pf::app::runDesktopProgram(pf::cli::picturesToOpen(arguments));
}
