#pragma once
// Replacing a file's whole content so that readers see either the old or the
// new content, never a part: the bytes go to a temporary file in the same
// folder, are flushed to disk, and the temporary file is renamed over the
// target.

#include "common/Result.h"

#include <cstdint>
#include <span>
#include <string>
#include <sys/types.h>
#include <vector>

namespace pf::files {

// Writes bytes to path atomically with the given permission bits (applied to
// a new file; an existing file keeps its own permission bits unless
// forceMode is set). On failure the target is untouched and no temporary file
// is left; the reason names what failed.
Status writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                           mode_t mode = 0644, bool forceMode = false);

// Reads a whole file. Fails with a reason when it cannot be opened or read.
Result<std::vector<std::uint8_t>> readWholeFile(const std::string& path);

} // namespace pf::files
