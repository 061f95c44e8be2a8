#include "gallery/PictureSizes.h"

#include <algorithm>
#include <cmath>

namespace pf::gallery {

namespace {

constexpr int kViewThreshold = 400;
constexpr int kThumbnailThreshold = 160;

bool below(PixelSize size, int threshold)
{
    return size.width < threshold && size.height < threshold;
}

} // namespace

int scaledHeight(PixelSize loaded, int width)
{
    const float ratio = static_cast<float>(loaded.height) / static_cast<float>(loaded.width);
    // A float times a width below 2^15 fits a double's mantissa exactly, so
    // the only rounding is the one to whole pixels (the default rounding
    // mode: ties to even).
    const double height = std::nearbyint(static_cast<double>(ratio) * width);
    // A very wide picture would round to no rows at all; one row keeps it
    // a picture.
    return std::max(1, static_cast<int>(height));
}

PictureSizes computePictureSizes(PixelSize loaded, ViewSize viewSize, ThumbSize thumbSize,
                                 bool keepSmallPictures)
{
    PictureSizes sizes;
    sizes.view = loaded;
    if (!(keepSmallPictures && below(loaded, kViewThreshold)) && viewSize != ViewSize::Original) {
        const int width = viewWidth(viewSize);
        sizes.view = {width, scaledHeight(loaded, width)};
    }
    sizes.thumbnail = sizes.view;
    if (!(keepSmallPictures && below(loaded, kThumbnailThreshold))) {
        const int width = thumbWidth(thumbSize);
        sizes.thumbnail = {width, scaledHeight(loaded, width)};
    }
    return sizes;
}

} // namespace pf::gallery
