#pragma once
// Replacing a file's whole content so that readers see either the old or the
// new content, never a part: the bytes go to a temporary file in the same
// folder, are flushed to disk, and the temporary file is renamed over the
// target.

#include "common/Result.h"

#include <cstddef>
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

// How readWholeFile treats what it finds at the path.
struct ReadLimits {
    // Larger files are refused rather than read.
    std::size_t maxBytes = SIZE_MAX;
    // false: a symbolic link at the path itself is refused, not followed.
    bool followLinks = true;
};

// Reads a whole regular file. A FIFO, device, socket or folder is refused
// without blocking on it. Fails with a reason when the file cannot be
// opened or read, or breaks the limits.
Result<std::vector<std::uint8_t>> readWholeFile(const std::string& path,
                                                const ReadLimits& limits = {});

} // namespace pf::files
