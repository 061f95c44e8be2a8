// pictureforge: without arguments the desktop program, with a command the
// command line ("build", "rotate").

#include "app/DesktopProgram.h"
#include "cli/CommandLine.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc > 1)
        return pf::cli::runCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    return pf::app::runDesktopProgram();
}
