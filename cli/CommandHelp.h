#pragma once
// CommandHelp: everything the command line says about one command, kept as
// data. `--help` prints it as plain text (renderUsage) and the manual page is
// written from the very same records (cli/ManualPage.h), so the two cannot
// tell different stories.

#include "cli/Options.h"

#include <string>
#include <vector>

namespace pf::cli {

struct ExitCode {
    int code;
    std::string meaning;
};

// A titled block of prose beyond the options ("files", "environment").
struct HelpSection {
    std::string title;
    std::string text;
};

struct CommandHelp {
    std::string name;     // "build", "rotate"; empty for the program itself
    std::string synopsis; // what follows "pictureforge NAME" on the usage line
    // Paragraphs separated by an empty line, wrapped by hand at 76 columns.
    std::string description;
    std::vector<OptionSpec> options;
    std::vector<ExitCode> exitCodes;
    std::vector<HelpSection> sections;
};

// The `--help` text: the usage line, the description, one line per option
// (its help wrapped beside it), the exit codes and the extra sections.
std::string renderUsage(const CommandHelp& help);

// "pictureforge build" for a command, "pictureforge" for the program.
std::string commandLineName(const CommandHelp& help);

} // namespace pf::cli
