/*
 * Estimates a picture's peak memory while it is made, as the sum of four parts: the whole file,
 * the decoded picture with its decoder scratch, a JPEG coefficient buffer, and the scaled copies.
 * The sizes come from probing the header and from the same size computations the build uses, with
 * the 2x twin sizes for the modern design.
 */
#include "gallery/PictureMemory.h"

#include "gallery/PictureSizes.h"
#include "gallery/TwinSizes.h"
#include "imaging/Decode.h"
#include "imaging/jpeg/JpegCodec.h"
#include "imaging/webp/WebpCodec.h"

namespace pf::gallery {

namespace {

std::size_t rgbBytes(int width, int height)
{
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
}

} // namespace

std::size_t estimatePictureMemory(std::span<const std::uint8_t> fileStart, std::uint64_t fileSize,
                                  const GallerySettings& settings)
{
    const std::size_t file = static_cast<std::size_t>(fileSize);
    const Result<imaging::ImageSize> probed = imaging::probeImageSize(fileStart);
    if (!probed)
        return file;
    const imaging::ImageSize size = *probed;
    const PictureSizes single = computePictureSizes({size.width, size.height}, settings.viewSize,
                                                    settings.thumbSize, settings.keepSmallPictures);
    // The modern design decodes for the 2x twins and holds them beside the
    // 1x pictures.
    const bool sharp = pageDesignOf(settings) == PageDesign::Modern;
    const PictureSizes sizes =
        sharp ? twinSizes(fileStart, {size.width, size.height}, single) : single;
    std::size_t decoded =
        rgbBytes(size.width, size.height) + imaging::decoderScratchBytes(fileStart, size);
    // When the view differs from the source size, the full-size figure is replaced by a row-by-row
    // or WebP-scaled estimate. A decoder that holds the whole picture and is not a scaling WebP
    // keeps the full-size figure.
    if (sizes.view != PixelSize{size.width, size.height}) {
        if (!imaging::decodeHoldsWholePicture(fileStart)) {
            // Scaled to the view size row by row as it decodes: a few rows.
            decoded = imaging::scaledDecodeBytes(size, 1);
        } else if (imaging::webpScalesWhileDecoding(fileStart)) {
            // libwebp scales to about the view size as it decodes.
            const imaging::ImageSize scaled =
                imaging::webpDecodedSize(size, {sizes.view.width, sizes.view.height});
            decoded = rgbBytes(scaled.width, scaled.height) +
                      imaging::decoderScratchBytes(fileStart, size);
        }
    }
    std::size_t coefficients = 0;
    if (imaging::looksLikeJpeg(fileStart)) {
        if (const Result<std::size_t> buffer = imaging::jpegCoefficientBufferBytes(fileStart)) {
            coefficients = *buffer;
        } else {
            // No scan header within the bytes read: assume the worst.
            coefficients = rgbBytes(size.width, size.height) * 2;
        }
        // For a JPEG, a decode at eighths replaces any earlier figure and adds no decoder scratch.
        // For example, 4000 by 3000 at 2 eighths gives (4000*2+7)/8 = 1000 by 750, which is
        // 2,250,000 bytes.
        if (sizes.view != PixelSize{size.width, size.height}) {
            const int eighths = imaging::jpegScaleFor(size, {sizes.view.width, sizes.view.height});
            const auto scaled = [&](int side) {
                return static_cast<int>((static_cast<long long>(side) * eighths + 7) / 8);
            };
            decoded = rgbBytes(scaled(size.width), scaled(size.height));
        }
    }
    std::size_t made = rgbBytes(sizes.view.width, sizes.view.height) +
                       rgbBytes(sizes.thumbnail.width, sizes.thumbnail.height);
    // With the modern design, sizes holds the twins' sizes, so the 1x view and thumbnail are added
    // on top.
    if (sharp)
        made += rgbBytes(single.view.width, single.view.height) +
                rgbBytes(single.thumbnail.width, single.thumbnail.height);
    return file + coefficients + decoded + made;
}

} // namespace pf::gallery
