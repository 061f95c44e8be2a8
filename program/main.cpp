// pictureforge: without arguments the desktop program, with a command the
// command line ("build", "rotate").

#include "cli/CommandLine.h"

#include <cstdio>
#include <string>
#include <vector>

#ifdef PF_HAVE_APP
#include "app/DesktopProgram.h"
#endif

int main(int argc, char** argv)
{
    if (argc > 1)
        return pf::cli::runCommandLine(std::vector<std::string>(argv + 1, argv + argc));
#ifdef PF_HAVE_APP
    return pf::app::runDesktopProgram();
#else
    std::fprintf(stderr, "%s\n", pf::cli::kCommandLineUsage);
    return 2;
#endif
}
