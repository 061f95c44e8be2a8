#pragma once
// A file manager's side of a drag and drop, for the tests of the real
// window: the XDND protocol (freedesktop.org, "Drag-and-Drop Protocol for the
// X Window System", version 5) spoken from a window of our own, offering a
// text/uri-list.

#include <string>

namespace pf::ui::test {

// Drags uriList onto target (a top-level X window) and lets go at (x, y) of
// its client area: enter, position, drop, then hands the list over when the
// target asks for it, and waits for it to finish. Runs its own connection to
// the X server, so it may run on a thread of its own while the target's
// program pumps its events. False, with the reason in problem, when the
// target did not take the drop within a few seconds.
bool dropUriList(unsigned long target, int x, int y, const std::string& uriList,
                 std::string& problem);

} // namespace pf::ui::test
