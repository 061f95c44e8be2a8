#pragma once
// The manual page pictureforge(1), written in roff from the same records
// that `--help` prints (cli/CommandHelp.h): synopsis, description, every
// command with its options and exit codes, files and environment.

#include "cli/CommandHelp.h"

#include <string>
#include <vector>

namespace pf::cli {

// The whole page for man(1): program describes the program itself (its
// sections become FILES and ENVIRONMENT), commands follow in their order.
std::string renderManualPage(const CommandHelp& program,
                             const std::vector<const CommandHelp*>& commands,
                             const std::string& version);

} // namespace pf::cli
