#pragma once
// Replacing a file's whole content so that readers see either the old or the
// new content, never a part, and a crash leaves one of the two: the bytes go
// to a temporary file in the same folder, are flushed to disk, the temporary
// file is renamed over the target, and the folder is flushed so that the new
// name lasts (files/DiskSteps.h draws the order).
//
// The temporary file of "name" is ".name.pictureforge-XXXXXX" (six random
// characters), held under an flock while it is written. One that nobody holds
// is the leftover of a killed run: the next replacement of the same file
// removes it.

#include "common/Result.h"

#include <cstdint>
#include <span>
#include <string>
#include <sys/types.h>

namespace pf::files {

// Writes bytes to path atomically with the given permission bits (applied to
// a new file; an existing file keeps its own permission bits unless
// forceMode is set). On failure the target is untouched and no temporary file
// is left; the reason names what failed.
Status writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                           mode_t mode = 0644, bool forceMode = false);

// Replaces the content of an existing file only where writing it in place
// would be allowed, so the rename cannot bypass what the file's permissions
// say: refused when the caller may not write the file itself (its permission
// bits or ACL, a read-only mount), whatever its folder allows. The
// replacement keeps the file's owner, group and permission bits (root turning
// another user's file hands it back to that user); where the owner cannot be
// kept, as for another user's group-writable file, it is refused. On failure
// the file is untouched and the reason names what failed.
Status rewriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

// Whether rewriteFileAtomically could write the file at all: fails with the
// reason it would give when the caller may not write it. Lets a caller refuse
// before costly work.
Status checkRewritable(const std::string& path);

} // namespace pf::files
