#pragma once
// What a view picture and thumbnail are made of: the source file's content
// and every setting that shapes the two files. A later build whose picture
// has the same fingerprint can keep the files instead of decoding the
// source again, because making them is a pure function of these inputs.
//
// The build record holds them per picture as fields of its "picture" line:
//   source=<hash>-<bytes>  shape=<hash>  view=<hash>-<bytes>  thumbnail=<hash>-<bytes>
// (hashes as 16 hex digits). view and thumbnail fingerprint the files as
// written, so a file changed or replaced since is noticed and made again.
// Beside each, the file's stamp when its hash was taken (files/FileStatus.h):
//   source-stamp=<stamp>  view-stamp=<stamp>  thumbnail-stamp=<stamp>
// A file whose stamp is unchanged is taken to hold the content hashed then,
// without reading it; a record without stamps (or a stamp that differs)
// means reading and hashing as before.
// The modern design's twins twice as wide, and the sizes the pages name:
//   view-2x=<hash>-<bytes>  thumbnail-2x=<hash>-<bytes>  (and their stamps)
//   sizes=<w>x<h>,<w>x<h>  the view picture's and the thumbnail's
//   sizes-2x=<w>x<h>,<w>x<h>  their twins' (a twin may be less than twice
//                             as wide; the pages name its true density)

#include "files/ContentHash.h"
#include "files/FileStatus.h"
#include "gallery/BuildRecord.h"
#include "gallery/GallerySettings.h"
#include "gallery/PictureSizes.h"

#include <optional>
#include <string>

namespace pf::gallery {

// The version of how pictures are made: raise it whenever decoding (the
// orientation and colour handling included), scaling or JPEG encoding can
// give other bytes for the same source and settings, so that files of an
// older program are made again.
inline constexpr int kPictureCoderVersion = 2;

// The settings that shape the view picture and the thumbnail, with the
// coder version, as one hash; for the modern design also that the 2x twins
// are made (its view pictures come from a decode large enough for them).
// Settings that only shape pages are not in it.
files::ContentHash pictureShape(const GallerySettings& settings);

// The 2x twins of the view picture and thumbnail, as written.
struct SharpTwins {
    files::FileFingerprint view;
    files::FileFingerprint thumbnail;
    std::optional<files::FileStamp> viewStamp;
    std::optional<files::FileStamp> thumbnailStamp;
    PictureSizes sizes;
    bool operator==(const SharpTwins&) const = default;
};

struct PictureFingerprint {
    files::FileFingerprint source;
    files::ContentHash shape = 0;
    files::FileFingerprint view;
    files::FileFingerprint thumbnail;
    // The files' stamps when their hashes were taken; unset when unknown.
    std::optional<files::FileStamp> sourceStamp;
    std::optional<files::FileStamp> viewStamp;
    std::optional<files::FileStamp> thumbnailStamp;
    // Made with the modern design only.
    std::optional<SharpTwins> sharp;
    // Unset in a record of an older program.
    std::optional<PictureSizes> sizes;
    bool operator==(const PictureFingerprint&) const = default;
};

// Writes the fingerprint into a record's picture line, and reads it back
// (nullopt when a field is missing or malformed).
void storeFingerprint(PictureRecord& record, const PictureFingerprint& fingerprint);
std::optional<PictureFingerprint> loadFingerprint(const PictureRecord& record);

} // namespace pf::gallery
