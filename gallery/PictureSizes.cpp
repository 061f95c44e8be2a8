#include "gallery/PictureSizes.h"

#include "imaging/Image.h"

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

// The loaded picture at the target width; a picture so tall that its height
// would pass the largest side a picture may have is made exactly that high
// instead, its width following the proportions (a long screenshot stays a
// narrow strip rather than being dropped).
PixelSize atWidth(PixelSize loaded, int width)
{
    const int height = scaledHeight(loaded, width);
    if (height <= imaging::kMaxSide)
        return {width, height};
    const double narrowed =
        std::nearbyint(static_cast<double>(imaging::kMaxSide) * loaded.width / loaded.height);
    return {std::clamp(static_cast<int>(narrowed), 1, width), imaging::kMaxSide};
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
        sizes.view = atWidth(loaded, viewWidth(viewSize));
    }
    sizes.thumbnail = sizes.view;
    if (!(keepSmallPictures && below(loaded, kThumbnailThreshold))) {
        sizes.thumbnail = atWidth(loaded, thumbWidth(thumbSize));
    }
    return sizes;
}

PictureSizes sharpPictureSizes(PixelSize loaded, const PictureSizes& sizes, int widest)
{
    const auto twin = [&](PixelSize single, int limit) {
        const int width = std::min(2 * single.width, limit);
        if (width <= single.width)
            return single;
        const PixelSize sharp = atWidth(loaded, width);
        return sharp.height <= loaded.height ? sharp : single;
    };
    PictureSizes sharp;
    sharp.view = twin(sizes.view, widest > 0 ? std::min(widest, loaded.width) : loaded.width);
    sharp.thumbnail = twin(sizes.thumbnail, sharp.view.width);
    return sharp;
}

} // namespace pf::gallery
