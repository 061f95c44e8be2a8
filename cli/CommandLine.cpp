#include "cli/CommandLine.h"

#include "cli/BuildCommand.h"
#include "cli/RotateCommand.h"

#include <iostream>

namespace pf::cli {

const char* const kCommandLineUsage =
    "usage: pictureforge [build|rotate] [options]   (pictureforge build --help)";

int runCommandLine(const std::vector<std::string>& arguments)
{
    if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "-h" ||
        arguments[0] == "help") {
        std::cout << kCommandLineUsage << "\n"
                  << "  pictureforge            the desktop program\n"
                  << "  pictureforge build ...  build a gallery without a window\n"
                  << "  pictureforge rotate ... turn picture files in place\n";
        return arguments.empty() ? 2 : 0;
    }
    const std::string& command = arguments[0];
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (command == "build")
        return runBuildCommand(rest);
    if (command == "rotate")
        return runRotateCommand(rest);
    std::cerr << "pictureforge: unknown command \"" << command << "\"\n"
              << kCommandLineUsage << "\n";
    return 2;
}

} // namespace pf::cli
