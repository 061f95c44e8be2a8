/*
 * Decodes WebP bytes through libwebp into the RGB Image type. readFeatures checks the RIFF
 * signature, reads the bitstream header and bounds the sides; probing, the scaling question, the
 * scratch estimate and decoding all start from it. decodeWebp checks the memory budget, picks the
 * output size and allocates the picture. It then either hands the picture to the animation decoder
 * for the first frame or lets WebPDecode write rows straight into it, scaled when the hint asks
 * for less.
 */
#include "imaging/webp/WebpCodec.h"

#include "common/Reasons.h"
#include "imaging/detail/Allocate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <webp/decode.h>
#include <webp/demux.h>

namespace pf::imaging {

namespace {

// See webpScratchPerPixel.
constexpr int kLosslessScratchPerPixel = 4;
constexpr int kAnimationScratchPerPixel = 8;

// WebPBitstreamFeatures::format: 0 mixed (animations), 1 lossy, 2 lossless.
constexpr int kLosslessFormat = 2;

int scratchPerPixel(const WebPBitstreamFeatures& features)
{
    if (features.has_animation)
        return kAnimationScratchPerPixel;
    // Lossy stills report no scratch: they decode row by row into the caller's picture.
    return features.format == kLosslessFormat ? kLosslessScratchPerPixel : 0;
}

Error failFor(VP8StatusCode status, bool inHeader)
{
    switch (status) {
    case VP8_STATUS_NOT_ENOUGH_DATA:
        // inHeader separates a file cut off before its header could be read (readFeatures) from
        // one cut off inside the pixel data (decodeWebp).
        return fail(inHeader ? Reason::WebpHeaderTruncated : Reason::WebpDataTruncated);
    case VP8_STATUS_UNSUPPORTED_FEATURE:
        return fail(Reason::WebpFeatureUnsupported);
    case VP8_STATUS_OUT_OF_MEMORY:
        return fail(Reason::NoMemoryToDecodeWebp);
    // Any other status, such as a bitstream error, counts as damaged data.
    default:
        return fail(Reason::WebpDataDamaged);
    }
}

Result<WebPBitstreamFeatures> readFeatures(std::span<const std::uint8_t> bytes)
{
    if (!looksLikeWebp(bytes))
        return fail(Reason::NotAWebp);
    WebPBitstreamFeatures features{};
    const VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features);
    if (status != VP8_STATUS_OK)
        return failFor(status, true);
    // Empty or negative sides fail here, before any size arithmetic uses them.
    if (features.width <= 0 || features.height <= 0)
        return fail(Reason::PictureHasNoPixels, "WebP");
    if (features.width > kMaxSide || features.height > kMaxSide)
        return fail(Reason::PictureSideTooLarge, "WebP", features.width, features.height);
    return features;
}

struct AnimationDecoderDeleter {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

// The first frame of an animation, drawn on its canvas: a frame smaller
// than the canvas leaves the rest transparent, which reads as black.
Result<Image> decodeFirstFrame(std::span<const std::uint8_t> bytes, Image image)
{
    const int width = image.width();
    const int height = image.height();

    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return fail(Reason::WebpFeatureUnsupported);
    options.color_mode = MODE_RGBA;
    options.use_threads = 0; // the build decodes several pictures at once already
    const WebPData data{bytes.data(), bytes.size()};
    const std::unique_ptr<WebPAnimDecoder, AnimationDecoderDeleter> decoder(
        WebPAnimDecoderNew(&data, &options));
    if (!decoder)
        return fail(Reason::WebpAnimationUnreadable);
    WebPAnimInfo info{};
    std::uint8_t* canvas = nullptr;
    int timestamp = 0;
    // The canvas must match the header's size, because the picture was allocated at that size and
    // the copy below reads width*height pixels from the canvas.
    if (!WebPAnimDecoderGetInfo(decoder.get(), &info) ||
        static_cast<int>(info.canvas_width) != width ||
        static_cast<int>(info.canvas_height) != height ||
        !WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp))
        return fail(Reason::WebpAnimationUnreadable);
    // Keeps the first three of every four canvas bytes, so alpha is dropped and a transparent
    // pixel shows the colour stored under it. The canvas belongs to the decoder, which is deleted
    // on return, after the copy.
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::uint8_t* out = image.data();
    for (std::size_t i = 0; i < pixels; ++i) {
        out[3 * i] = canvas[4 * i];
        out[3 * i + 1] = canvas[4 * i + 1];
        out[3 * i + 2] = canvas[4 * i + 2];
    }
    return image;
}

} // namespace

bool looksLikeWebp(std::span<const std::uint8_t> bytes)
{
    // Twelve bytes: "RIFF", a four-byte size that is not checked here, then "WEBP".
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
           std::memcmp(bytes.data() + 8, "WEBP", 4) == 0;
}

Result<ImageSize> probeWebp(std::span<const std::uint8_t> bytes)
{
    Result<WebPBitstreamFeatures> features = readFeatures(bytes);
    if (!features)
        return fail(features.error());
    return ImageSize{features->width, features->height};
}

bool webpScalesWhileDecoding(std::span<const std::uint8_t> bytes)
{
    const Result<WebPBitstreamFeatures> features = readFeatures(bytes);
    // Animations answer false because decodeWebp always decodes them at their canvas size.
    return features && !features->has_animation;
}

int webpScratchPerPixel(std::span<const std::uint8_t> bytes)
{
    const Result<WebPBitstreamFeatures> features = readFeatures(bytes);
    // A file whose headers do not read reports no scratch.
    return features ? scratchPerPixel(*features) : 0;
}

ImageSize webpDecodedSize(ImageSize stored, SizeHint hint)
{
    // No hint, or a hint that already reaches the stored size on both sides, keeps the stored
    // size.
    if (hint.none() || (hint.minWidth >= stored.width && hint.minHeight >= stored.height))
        return stored;
    // The smallest size of the picture's shape that covers the hint on both
    // sides, never larger than the picture.
    const double factor = std::max(static_cast<double>(hint.minWidth) / stored.width,
                                   static_cast<double>(hint.minHeight) / stored.height);
    // Example: stored 4000x3000 with hint 800x800 gives factor max(0.2, 0.2667) = 0.2667, so
    // 1067x800. The max with least keeps rounding from dropping below the hint, and the clamp
    // keeps each side between 1 and the stored length.
    const auto side = [&](int length, int least) {
        const int scaled = static_cast<int>(std::lround(length * factor));
        return std::clamp(std::max(scaled, least), 1, length);
    };
    return {side(stored.width, hint.minWidth), side(stored.height, hint.minHeight)};
}

Result<Image> decodeWebp(std::span<const std::uint8_t> bytes, SizeHint hint)
{
    Result<WebPBitstreamFeatures> features = readFeatures(bytes);
    if (!features)
        return fail(features.error());
    // The budget is checked against the stored size even when the output will be scaled, with
    // libwebp's own per-pixel scratch set beside it.
    if (Status fits = detail::checkSize(features->width, features->height, "WebP",
                                        detail::budgetBesideScratch(scratchPerPixel(*features)));
        !fits)
        return fail(fits.error());
    const ImageSize stored{features->width, features->height};
    // Animations ignore the hint and come out at their canvas size.
    const ImageSize decoded = features->has_animation ? stored : webpDecodedSize(stored, hint);
    Result<Image> allocated = detail::allocateImage(decoded.width, decoded.height, "WebP");
    if (!allocated)
        return allocated;
    Image image = std::move(allocated).value();
    if (features->has_animation)
        return decodeFirstFrame(bytes, std::move(image));

    // libwebp writes straight into our picture: no second raster. Asked for
    // a smaller size, it scales each row as it decodes it (an area average
    // of its own), so a lossy picture is never held at its full size.
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return fail(Reason::WebpFeatureUnsupported);
    // Scaling is only requested when the size differs; otherwise libwebp decodes at full size.
    if (decoded != stored) {
        config.options.use_scaling = 1;
        config.options.scaled_width = decoded.width;
        config.options.scaled_height = decoded.height;
    }
    config.output.colorspace = MODE_RGB;
    // External memory makes libwebp write into image.data() within the given stride and size
    // instead of allocating its own output.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = image.data();
    config.output.u.RGBA.stride = static_cast<int>(image.stride());
    config.output.u.RGBA.size = image.byteSize();
    const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
    // Runs before the status check, so the decoder's buffer state is released on success and on
    // failure alike.
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK)
        return failFor(status, false);
    return image;
}

} // namespace pf::imaging
