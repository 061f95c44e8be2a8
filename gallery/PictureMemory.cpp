#include "gallery/PictureMemory.h"

#include "gallery/PictureSizes.h"
#include "imaging/Decode.h"
#include "imaging/JpegCodec.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace pf::gallery {

namespace {

struct Component {
    int horizontal = 1;
    int vertical = 1;
};

struct JpegLayout {
    std::vector<Component> components;
    bool progressive = false;
    int firstScanComponents = 0; // 0 when no scan header was found in the bytes
};

int be16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return (bytes[at] << 8) | bytes[at + 1];
}

// Reads the frame header and the first scan header (ITU-T T.81, B.2.2 and
// B.2.3) by walking the marker segments.
std::optional<JpegLayout> readJpegLayout(std::span<const std::uint8_t> bytes)
{
    JpegLayout layout;
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xFF)
            return std::nullopt;
        const std::uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) {
            ++at; // fill byte
            continue;
        }
        const std::size_t length = static_cast<std::size_t>(be16(bytes, at + 2));
        const std::size_t body = at + 4;
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (body + 6 > bytes.size())
                return std::nullopt;
            layout.progressive = (marker & 0x03) == 0x02; // C2, C6, CA, CE
            const int count = bytes[body + 5];
            for (int i = 0;
                 i < count && body + 6 + 3 * static_cast<std::size_t>(i) + 2 <= bytes.size(); ++i) {
                const std::uint8_t sampling = bytes[body + 6 + 3 * static_cast<std::size_t>(i) + 1];
                layout.components.push_back(
                    {std::max(1, sampling >> 4), std::max(1, sampling & 0x0F)});
            }
        } else if (marker == 0xDA) {
            if (body < bytes.size())
                layout.firstScanComponents = bytes[body];
            return layout.components.empty() ? std::nullopt : std::optional(layout);
        }
        at += 2 + length;
    }
    return layout.components.empty() ? std::nullopt : std::optional(layout);
}

// libjpeg keeps every coefficient (64 of 2 bytes per 8 x 8 block) of every
// component when the file has more than one scan.
std::size_t coefficientBytes(const JpegLayout& layout, imaging::ImageSize size)
{
    const bool singleScan = !layout.progressive && layout.firstScanComponents ==
                                                       static_cast<int>(layout.components.size());
    if (singleScan)
        return 0;
    int maxHorizontal = 1, maxVertical = 1;
    for (const Component& component : layout.components) {
        maxHorizontal = std::max(maxHorizontal, component.horizontal);
        maxVertical = std::max(maxVertical, component.vertical);
    }
    // Components are padded to whole MCUs.
    const std::size_t mcuColumns =
        static_cast<std::size_t>((size.width + 8 * maxHorizontal - 1) / (8 * maxHorizontal));
    const std::size_t mcuRows =
        static_cast<std::size_t>((size.height + 8 * maxVertical - 1) / (8 * maxVertical));
    std::size_t blocks = 0;
    for (const Component& component : layout.components)
        blocks += mcuColumns * static_cast<std::size_t>(component.horizontal) * mcuRows *
                  static_cast<std::size_t>(component.vertical);
    return blocks * 64 * 2;
}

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
    const PictureSizes sizes = computePictureSizes({size.width, size.height}, settings.viewSize,
                                                   settings.thumbSize, settings.keepSmallPictures);
    std::size_t decoded = rgbBytes(size.width, size.height);
    std::size_t coefficients = 0;
    if (imaging::looksLikeJpeg(fileStart)) {
        if (std::optional<JpegLayout> layout = readJpegLayout(fileStart)) {
            coefficients = coefficientBytes(*layout, size);
        } else {
            // No scan header within the bytes read: assume the worst.
            coefficients = rgbBytes(size.width, size.height) * 2;
        }
        if (sizes.view != PixelSize{size.width, size.height}) {
            const int eighths = imaging::jpegScaleFor(size, {sizes.view.width, sizes.view.height});
            const auto scaled = [&](int side) {
                return static_cast<int>((static_cast<long long>(side) * eighths + 7) / 8);
            };
            decoded = rgbBytes(scaled(size.width), scaled(size.height));
        }
    }
    return file + coefficients + decoded + rgbBytes(sizes.view.width, sizes.view.height) +
           rgbBytes(sizes.thumbnail.width, sizes.thumbnail.height);
}

} // namespace pf::gallery
