// pictureforge-manual-page: writes pictureforge(1) to standard output, from
// the command line's own help texts. The build runs it; it is not installed.

#include "cli/CommandLine.h"
#include "cli/ManualPage.h"

#include <iostream>

int main()
{
    std::cout << pf::cli::renderManualPage(pf::cli::programHelp(), pf::cli::commandHelps(),
                                           PF_VERSION);
    return std::cout.good() ? 0 : 1;
}
