#pragma once
// listMessage: a message of a first line and a list, one entry a line, as
// the build and the gallery job show them.

#include <string>
#include <string_view>
#include <vector>

namespace pf::gallery {

// A message box shows this many entries of a list and counts the rest.
inline constexpr std::size_t kListedEntries = 20;

// firstLine, then CR and each entry; past kListedEntries one line
// "… und <n> weitere" stands for the rest.
std::string listMessage(std::string_view firstLine, const std::vector<std::string>& entries);

} // namespace pf::gallery
