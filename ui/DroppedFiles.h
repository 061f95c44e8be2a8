#pragma once
// What a file manager hands over when files are dropped on a window: a list
// of addresses, one a line (the "text/uri-list" of RFC 2483: "file://" and a
// percent-encoded path, lines ended by CR LF, "#" lines are comments), or
// plain absolute paths from programs that send text.

#include <string>
#include <string_view>
#include <vector>

namespace pf::ui {

// The absolute local paths named by dropped, in order. "file://" addresses
// are decoded (an empty host or "localhost" is this machine); addresses of
// other machines or schemes, relative names and comments are left out.
std::vector<std::string> droppedPaths(std::string_view dropped);

} // namespace pf::ui
