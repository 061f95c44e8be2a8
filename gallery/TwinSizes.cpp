/*
 * Picks the twin sizes from the JPEG decode scale that covers the 1x view picture. Other formats,
 * and a view already at the true size, fall back to sharpPictureSizes without a decoded width.
 */
#include "gallery/TwinSizes.h"

#include "imaging/jpeg/JpegCodec.h"

namespace pf::gallery {

PictureSizes twinSizes(std::span<const std::uint8_t> fileStart, PixelSize trueSize,
                       const PictureSizes& sizes)
{
    if (imaging::looksLikeJpeg(fileStart) && sizes.view != trueSize) {
        const int eighths = imaging::jpegScaleFor({trueSize.width, trueSize.height},
                                                  {sizes.view.width, sizes.view.height});
        // The width at eighths/8, rounded up: 4000 px at 1/8 gives (4000 + 7) / 8 = 500.
        const int decodedWidth =
            static_cast<int>((static_cast<long long>(trueSize.width) * eighths + 7) / 8);
        const TwinWidthRatio least = eighths == 1 && imaging::isProgressiveJpeg(fileStart)
                                         ? kTwinFromFirstScans
                                         : kTwinFromSingleDecode;
        // Cross-multiplied to stay in integers. A 500 px decode with a 400 px view passes 5/4
        // (2000 >= 2000) but fails 3/2 (1000 < 1200).
        if (decodedWidth * least.denominator >= sizes.view.width * least.numerator)
            return sharpPictureSizes(trueSize, sizes, decodedWidth);
    }
    return sharpPictureSizes(trueSize, sizes);
}

} // namespace pf::gallery
