#pragma once
// Turning a source picture file in place: the window's "Speichern" and the
// command line's `rotate` both write a turned picture over its file here, so
// both keep the file's format and replace it the same safe way.

#include "common/Result.h"
#include "imaging/TurnedPicture.h"

#include <string>

namespace pf::gallery {

struct TurnedFile {
    imaging::ImageFormat format = imaging::ImageFormat::Jpeg;
    bool lossless = false; // the picture data was moved, not encoded again
};

// Reads the file, turns it clockwise by angleDegrees in its own format and
// replaces it atomically (temporary file beside it, then rename), keeping
// its owner, group and permission bits. A file the user may not write is
// refused, whatever its folder allows. A symbolic link is followed, so the
// picture it points to is turned and the link stays a link. On failure the
// file is unchanged and the reason says why.
Result<TurnedFile> turnPictureFile(const std::string& path, int angleDegrees);

} // namespace pf::gallery
