#pragma once
// `pictureforge rotate --angle 90|180|270 FILE...`: turns picture files
// clockwise in place, each in its own format (JPEG stays JPEG, losslessly
// where its blocks allow; PNG stays PNG; BMP stays BMP), replacing each file
// atomically. The same save as the window's "Speichern", without a window.

#include "cli/CommandHelp.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace pf::cli {

// Runs the command on the arguments after "rotate"; returns the exit code:
// 0 every file turned, 1 some file could not be read, turned or written (it
// is left as it was; the others are still turned), 2 a usage error (nothing
// is touched). Each turned file gets one line on out, each failure one line
// on errors.
int runRotateCommand(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& errors);
int runRotateCommand(const std::vector<std::string>& arguments);

// What `pictureforge rotate --help` and the manual page say.
const CommandHelp& rotateCommandHelp();

} // namespace pf::cli
