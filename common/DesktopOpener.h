#pragma once
// Opening an address with the desktop's program for it: xdg-open, started
// with an argument vector (never through a shell), not waited for.

#include "common/Result.h"

#include <string_view>

namespace pf {

// Whether address may be handed to the opener: not empty, no NUL byte, not
// beginning with "-" (which the opener would take as an option).
Status checkOpenerAddress(std::string_view address);
// Starts `xdg-open address` (found on PATH) and returns at once. Fails for an
// address checkOpenerAddress refuses and when the program cannot be started.
Status startDesktopOpener(std::string_view address);
// Collects openers that have ended, so none lingers as a zombie process;
// cheap, call it now and then (the window's waits do).
void reapDesktopOpeners();

} // namespace pf
