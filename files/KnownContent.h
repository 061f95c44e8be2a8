#pragma once
// What a file holds, vouched for by its stamp: while the file still shows
// that stamp it holds that content, and need not be read to learn it (the
// quick check of files/FileStatus.h).

#include "files/ContentHash.h"
#include "files/FileStatus.h"

#include <map>
#include <optional>
#include <string>

namespace pf::files {

struct KnownContent {
    FileFingerprint content;
    FileStamp stamp;
};

// Files by a name of the caller's choosing (such as a path relative to a
// folder), with what each is known to hold.
using KnownContents = std::map<std::string, KnownContent>;

// The content of the regular file at path (not followed through a link when
// links is No): known's, when the file still shows known's stamp, else read
// and hashed; nullopt when it cannot be read.
std::optional<FileFingerprint> contentOf(const std::string& path, const KnownContent* known,
                                         FollowLinks links = FollowLinks::Yes);

} // namespace pf::files
