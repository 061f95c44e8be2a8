#pragma once
// Replacing a file by a new one under its name, for files that can be made
// again (a gallery's pages and pictures): the bytes go to a new file beside
// the target (files/ScratchName.h), which is then renamed over it. Readers
// see the old content or the new one, never a part, and the old file itself
// is never written: a hard link to it elsewhere (a snapshot made with
// "cp -al", a backup tool's tree) keeps the old content.
//
// Unlike files/AtomicFile.h nothing is flushed: thousands of flushes would
// slow a gallery build badly, and a crash at worst leaves a file the next
// build makes again. A scratch file left by a killed run is not looked for
// here (that would list the folder for every file): the folder's owner
// removes names of that form (isScratchName) while nobody else writes there.

#include "common/Result.h"

#include <cstdint>
#include <span>
#include <string>

namespace pf::files {

// Puts a new file with exactly bytes at path. A new file gets 0666 less the
// umask; one that replaces an existing file takes over its permission bits.
// Refused, with the target untouched, when the target is a folder, a
// symbolic link or not a regular file, or when the caller may not write it
// (the rename would bypass what its permissions say). On failure the scratch
// file is removed; the reason names what failed.
Status replaceFileByRename(const std::string& path, std::span<const std::uint8_t> bytes);

// Puts a copy of source at target the same way, with source's permission
// bits and modification time, as a file copy on the desktop keeps them.
// Refused like replaceFileByRename, and when source and target are one file.
Status copyFileByRename(const std::string& source, const std::string& target);

} // namespace pf::files
