#pragma once
// The sizes of a picture's view picture and thumbnail, from the size of the
// picture as loaded (its true size, also when a decoder shrinks on load).

#include "gallery/GallerySettings.h"

namespace pf::gallery {

struct PixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

struct PictureSizes {
    PixelSize view;      // the view picture "img<i>.jpg"
    PixelSize thumbnail; // the thumbnail "imgklein<i>.jpg", made from the view picture
};

// The height that keeps the picture's proportions at target width: the ratio
// height / width as a 32-bit float, times width, rounded to the nearest
// integer with ties to even; at least 1.
int scaledHeight(PixelSize loaded, int width);

// The view picture takes the chosen view width (Original: the loaded size),
// the thumbnail the chosen thumbnail width, each with scaledHeight. With
// keepSmallPictures a picture smaller than 400 x 400 keeps its size as view
// picture, and one smaller than 160 x 160 keeps it as thumbnail, whatever
// width was chosen ("smaller" on both sides, strictly). A thumbnail that is
// not scaled has the size of the view picture. A size whose height would pass
// imaging::kMaxSide is made kMaxSide high and as wide as the proportions
// give. loaded must be at least 1 x 1.
PictureSizes computePictureSizes(PixelSize loaded, ViewSize viewSize, ThumbSize thumbSize,
                                 bool keepSmallPictures);

// The 2x twins of sizes (from computePictureSizes of the same loaded size):
// each twice as wide as its 1x picture where the loaded picture has that
// many pixels, else as wide as the loaded picture allows, never narrower
// than the 1x picture (then the twin is the 1x picture); heights by
// scaledHeight. The thumbnail's twin is never wider than the view's.
// widest, when given, bounds the view picture's twin instead of the loaded
// width (see twinSizes).
PictureSizes sharpPictureSizes(PixelSize loaded, const PictureSizes& sizes, int widest = 0);

} // namespace pf::gallery
