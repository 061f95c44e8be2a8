#pragma once
// Whole-file and folder operations: sizes, making one folder, whether a
// folder takes new files, writing one file in place.
// Paths use "/"; none is rewritten beyond removing a trailing "/".

#include "common/Result.h"

#include <cstdint>
#include <span>
#include <string>
#include <sys/types.h>

namespace pf::files {

// Size in bytes of the file at path; -1 when nothing is there (or the path is
// empty); -2 when it is a folder. A path with wildcards names its first match
// in folder order. A trailing "/" is ignored, so "/" itself is a folder.
std::int64_t fileSizeByName(const std::string& path);

// True when path names a regular file (a link is followed): not a folder,
// FIFO, device or socket.
bool isRegularFile(const std::string& path);

// True when folder is a folder (a link is followed) that the caller may add
// entries to: write and search permission, as the real user has them.
bool isWritableFolder(const std::string& folder);

// Creates one folder with the permission bits mode (the umask applies); its
// parent must exist. Returns 0, or the errno of the failure (EEXIST when
// something of that name is there already).
int createFolder(const std::string& path, mode_t mode);

// Creates one folder; its parent must exist. An existing folder is a failure.
// Returns non-zero on success.
int makeDirectory(const std::string& path);

// Creates or truncates the file at path (a new file gets 0644, the umask
// applies) and writes bytes into it in place: a reader may see a part
// meanwhile, so writeFileAtomically is for files that must never be seen
// half. Fails with a reason naming the path.
Status writeFileInPlace(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace pf::files
