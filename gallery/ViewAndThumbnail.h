#pragma once
// The view picture "bilder/img<i>.jpg" and the thumbnail
// "bilder/imgklein<i>.jpg" of one source picture.
//
// The sizes come from the picture's true size (see PictureSizes.h). A JPEG is
// decoded at the smallest reduced scale that still covers the view picture
// (shrink on load), then scaled to the exact view size; a PNG or bitmap is
// scaled to it row by row as it decodes, never held whole. The thumbnail is
// scaled from the view picture. Both are JPEG at the gallery's quality, also
// when a picture keeps its size. The modern design adds the 2x twins
// "img<i>-2x.jpg" and "imgklein<i>-2x.jpg" (see TwinSizes.h) from the same
// decode: the view picture is scaled from its twin, the thumbnail from the
// view picture, the thumbnail's twin from the view picture when that covers
// it, else from the view picture's twin. Safe on any thread.

#include "common/Result.h"
#include "gallery/GallerySettings.h"
#include "gallery/MemoryBudget.h"
#include "gallery/PictureFingerprint.h"
#include "gallery/PictureSizes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pf::imaging {
class ColourTransforms;
}

namespace pf::gallery {

struct ViewAndThumbnail {
    PictureSizes sizes;
    std::vector<std::uint8_t> view;      // the JPEG file of the view picture
    std::vector<std::uint8_t> thumbnail; // the JPEG file of the thumbnail
    // The 2x twins, modern design only (empty otherwise).
    PictureSizes sharpSizes;
    std::vector<std::uint8_t> sharpView;
    std::vector<std::uint8_t> sharpThumbnail;
    // Why the source's colour profile could not be used (its colours were
    // taken as sRGB); empty when it has none or it was used.
    std::string unusableProfile;
};

// Makes both files from the bytes of a source file (JPEG, PNG, BMP, ICO,
// WebP, HEIF), in sRGB: an embedded colour profile is converted, with the
// transforms of the build when given. Fails with the decoder's reason when
// the picture cannot be read.
Result<ViewAndThumbnail> makeViewAndThumbnail(std::span<const std::uint8_t> source,
                                              const GallerySettings& settings,
                                              imaging::ColourTransforms* transforms = nullptr);

// What became of one picture of a build.
struct PictureReport {
    std::string unreadable;             // why the source could not be read; empty when it could
    std::vector<std::string> unwritten; // output files that could not be written
    std::string unusableProfile;        // see ViewAndThumbnail
    // What both files were made of, when both were written (see
    // PictureFingerprint.h).
    std::optional<PictureFingerprint> fingerprint;
};

// Reads the source file at sourcePath and writes img<picture>.jpg and
// imgklein<picture>.jpg (and their twins) into settings.outputFolder +
// "bilder/". A picture
// that cannot be read leaves both files missing. With a budget, the
// picture's memory (estimated from its header) is taken from it before the
// file is read whole and given back at the end; the budget grants it in the
// turn given, the picture's place in the order of work.
struct BudgetTurn {
    MemoryBudget* budget = nullptr;
    int turn = 0;
};
PictureReport writeViewAndThumbnail(const std::string& sourcePath, int picture,
                                    const GallerySettings& settings, BudgetTurn budget = {},
                                    imaging::ColourTransforms* transforms = nullptr);

} // namespace pf::gallery
