#pragma once
// Whole-file and whole-folder operations on output folders: sizes, removing a
// folder's files, copying sets of files, making one folder, copying one file.
// Paths use "/"; none is rewritten beyond adding or removing a trailing "/".

#include <cstdint>
#include <string>
#include <string_view>

namespace pf::files {

// Size in bytes of the file at path; -1 when nothing is there (or the path is
// empty); -2 when it is a folder. A path with wildcards names its first match
// in folder order. A trailing "/" is ignored, so "/" itself is a folder.
std::int64_t fileSizeByName(const std::string& path);

// True when path names a regular file (a link is followed): not a folder,
// FIFO, device or socket.
bool isRegularFile(const std::string& path);

// Deletes the files directly in folder whose names match pattern (empty means
// "*.*"); files that cannot be deleted are skipped, sub-folders are neither
// entered nor removed. Then removes the folder itself. Returns non-zero only
// when the folder was removed (0 when it was missing, or is still not empty).
int removeDirectoryFiles(const std::string& folder, std::string_view pattern);

// Copies every file directly in source whose name matches pattern into
// target (created, one level, when missing), replacing files of the same
// name. Returns 1 when there was something to copy and every copy succeeded,
// 0 otherwise; a failed copy does not stop the others.
int copyDirectoryFiles(const std::string& source, const std::string& target,
                       std::string_view pattern);

// Creates one folder; its parent must exist. An existing folder is a failure.
// Returns non-zero on success.
int makeDirectory(const std::string& path);

// Copies one file over target (replacing it), keeping the source's
// permissions and modification time. Returns non-zero on success.
int copyFileReplacing(const std::string& source, const std::string& target);

} // namespace pf::files
