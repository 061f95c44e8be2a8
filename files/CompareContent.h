#pragma once
// Comparing a file on disk with bytes in memory, so that a file that would be
// rewritten with what it already holds can be left as it is (its time
// included).

#include <cstdint>
#include <span>
#include <string>

namespace pf::files {

// True when path is a regular file, not reached through a symbolic link at
// the path itself, that holds exactly bytes. Anything that cannot be read
// counts as different.
bool holdsExactly(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace pf::files
