#pragma once
// Whole-file and folder operations on output folders: sizes, making one
// folder, copying one file.
// Paths use "/"; none is rewritten beyond removing a trailing "/".

#include <cstdint>
#include <string>

namespace pf::files {

// Size in bytes of the file at path; -1 when nothing is there (or the path is
// empty); -2 when it is a folder. A path with wildcards names its first match
// in folder order. A trailing "/" is ignored, so "/" itself is a folder.
std::int64_t fileSizeByName(const std::string& path);

// True when path names a regular file (a link is followed): not a folder,
// FIFO, device or socket.
bool isRegularFile(const std::string& path);

// Creates one folder; its parent must exist. An existing folder is a failure.
// Returns non-zero on success.
int makeDirectory(const std::string& path);

// Copies one file over target (replacing it), keeping the source's
// permissions and modification time. Returns non-zero on success.
int copyFileReplacing(const std::string& source, const std::string& target);

} // namespace pf::files
