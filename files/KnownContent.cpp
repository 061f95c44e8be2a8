/*
 * Returns the recorded fingerprint when the file's current stamp equals the recorded one, and
 * otherwise reads the file through fingerprintFile; a stamp that cannot be taken never matches.
 */
#include "files/KnownContent.h"

namespace pf::files {

std::optional<FileFingerprint> contentOf(const std::string& path, const KnownContent* known,
                                         FollowLinks links)
{
    if (known && fileStamp(path, links) == known->stamp)
        return known->content;
    Result<FileFingerprint> read = fingerprintFile(path);
    return read ? std::optional<FileFingerprint>(*read) : std::nullopt;
}

} // namespace pf::files
