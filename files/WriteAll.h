#pragma once
// Writing a whole buffer to an open file, for files/ itself.

#include <cstdint>
#include <span>

namespace pf::files {

// Writes every byte to descriptor, going on after a short write or an
// interruption. Returns 0, or the errno of the failure (EIO when the file
// takes no more bytes without saying why).
int writeAll(int descriptor, std::span<const std::uint8_t> bytes);

} // namespace pf::files
