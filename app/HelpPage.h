#pragma once
// The German help page that the link button opens. It is installed with the
// program as <prefix>/share/doc/pictureforge/hilfe/index.html, and the build
// folder copies it to the same place below itself (build/share/doc/...), so
// a program run from its build folder finds its page the same way as an
// installed one: beside the program's own folder.

#include <string>
#include <vector>

namespace pf::app {

// Where the page lies relative to the folder that holds the program.
inline constexpr const char* kHelpPageBesideProgram = "../share/doc/pictureforge/hilfe/index.html";

// The places to look, in order: beside the running program, then where the
// build was told it would be installed (a program copied elsewhere).
std::vector<std::string> helpPageCandidates();

// The file address of the first candidate that is a regular file; empty
// when there is none.
std::string findHelpPage(const std::vector<std::string>& candidates);

} // namespace pf::app
