#pragma once
// Filling a PictureList: every picture of one folder, or files picked one by
// one. Both the window's list and the command line fill their lists here, so
// a build from either sees the same pictures in the same order.

#include "gallery/PictureList.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pf::gallery {

// The file patterns of a folder's pictures, in the order they are listed:
// all "*.jpg" files first, then BMP, then PNG as always, then the formats
// that came later: JPEG named "*.jpeg", WebP, HEIF, AVIF.
inline constexpr const char* kPicturePatterns[] = {"*.jpg",  "*.bmp",  "*.png",  "*.jpeg",
                                                   "*.webp", "*.heic", "*.heif", "*.avif"};

// A size in bytes as the list's "KB" column shows it: the byte count through
// a 32-bit float, divided by 1024 in single precision, printed with two
// decimals ("1.50" for 1536 bytes, "0.98" for 1000). The negative results of
// a size query (-1 missing, -2 a folder) print as "-0.00".
std::string sizeInKb(std::int64_t bytes);

// The pictures of folder (absolute, "/" is appended when missing): for each
// pattern in turn, every entry whose name matches it, folders named like
// pictures and links to missing files included, sorted by name without
// regard to case. Each row gets its size in KB (a missing link's is that of a
// missing file); width and height stay empty.
PictureList scanFolderPictures(const std::string& folder);

// A list of single files, each row holding its full path, in the given order.
PictureList pictureListFromFiles(const std::vector<std::string>& paths);

} // namespace pf::gallery
