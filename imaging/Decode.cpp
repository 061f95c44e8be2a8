#include "imaging/Decode.h"

#include "common/Reasons.h"
#include "imaging/ColourProfile.h"
#include "imaging/EmbeddedMetadata.h"
#include "imaging/FormatTable.h"
#include "imaging/Orientation.h"
#include "imaging/RowScaler.h"
#include "imaging/Scale.h"
#include "imaging/detail/Allocate.h"
#include "imaging/detail/FileIo.h"

#include <algorithm>
#include <new>
#include <optional>

namespace pf::imaging {

namespace {

constexpr std::size_t kProbePrefix = 64 * 1024;

// Takes a decoder's rows, brings them to sRGB and feeds one scaler for each
// size asked for.
class ScaledRows final : public RowReceiver {
public:
    ScaledRows(std::span<const ImageSize> sizes, const SrgbTransform* toSrgb, const char* format)
        : m_sizes(sizes), m_toSrgb(toSrgb), m_format(format)
    {
    }

    Status begin(ImageSize size, RowOrder order) override
    {
        m_width = size.width;
        try {
            for (const ImageSize target : m_sizes) {
                Result<RowScaler> scaler = RowScaler::make(size, target, order, m_format);
                if (!scaler)
                    return fail(scaler.error());
                m_scalers.push_back(std::move(scaler).value());
            }
        } catch (const std::bad_alloc&) {
            return fail(Reason::NoMemoryToScale);
        }
        return {};
    }

    void take(std::uint8_t* row) override
    {
        if (m_toSrgb)
            m_toSrgb->convert(row, row, static_cast<std::size_t>(m_width));
        for (RowScaler& scaler : m_scalers)
            scaler.add(row);
    }

    std::vector<Image> finish()
    {
        std::vector<Image> pictures;
        for (RowScaler& scaler : m_scalers)
            pictures.push_back(scaler.finish());
        return pictures;
    }

private:
    std::span<const ImageSize> m_sizes;
    const SrgbTransform* m_toSrgb;
    const char* m_format;
    int m_width = 0;
    std::vector<RowScaler> m_scalers;
};

// decodeScaled for a format whose decoder holds the whole picture anyway.
Result<std::vector<Image>> decodeWholeThenScale(std::span<const std::uint8_t> bytes,
                                                std::span<const ImageSize> sizes,
                                                ColourTransforms* transforms, DecodeNotes* notes)
{
    SizeHint hint;
    for (const ImageSize size : sizes)
        hint = {std::max(hint.minWidth, size.width), std::max(hint.minHeight, size.height)};
    Result<Image> decoded = decodeImage(bytes, hint, transforms, notes);
    if (!decoded)
        return fail(decoded.error());
    std::vector<Image> pictures;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const ImageSize size = sizes[i];
        const bool same = size.width == decoded->width() && size.height == decoded->height();
        // The decoded picture itself serves the last size that keeps it.
        Image scaled = !same                   ? scaleImage(*decoded, size.width, size.height)
                       : i + 1 == sizes.size() ? std::move(decoded).value()
                                               : decoded->clone();
        if (scaled.empty())
            return fail(Reason::NoMemoryToScale);
        pictures.push_back(std::move(scaled));
    }
    return pictures;
}

} // namespace

Result<Image> decodeImage(std::span<const std::uint8_t> bytes, SizeHint hint,
                          ColourTransforms* transforms, DecodeNotes* notes)
{
    const Result<const FormatRow*> row = formatRowOf(bytes);
    if (!row)
        return fail(row.error());
    const EmbeddedMetadata metadata = readEmbeddedMetadata(bytes);
    const PixelTransform shown = transformForOrientation(metadata.orientation);
    // The hint speaks of the picture as shown; the decoder sees it as stored.
    if (shown.swapsSides())
        hint = {hint.minHeight, hint.minWidth};
    // A file that stores ink (a CMYK JPEG) has it converted through its
    // profile row by row while it decodes; any other profile converts the
    // decoded RGB picture. Either way the conversion sees the reduced size
    // of a shrink on load, and a picture without a profile pays nothing.
    std::optional<ProfileInks> inks;
    if (metadata.hasIccProfile)
        inks.emplace(metadata.iccProfile, transforms);
    Result<Image> stored = (*row)->decode(bytes, {hint, inks ? &*inks : nullptr});
    if (!stored)
        return stored;
    if (metadata.hasIccProfile) {
        std::string unusable;
        if (inks && inks->began())
            unusable = inks->unusable();
        else if (Status converted = convertToSrgb(metadata.iccProfile, *stored, transforms);
                 !converted)
            unusable = converted.error();
        if (notes)
            notes->unusableProfile = std::move(unusable);
    }
    if (shown.identity())
        return stored;
    Image upright = transformImage(*stored, shown);
    if (upright.empty())
        return fail(Reason::NoMemoryToTurn);
    return upright;
}

Result<std::vector<Image>> decodeScaled(std::span<const std::uint8_t> bytes,
                                        std::span<const ImageSize> sizes,
                                        ColourTransforms* transforms, DecodeNotes* notes)
{
    try {
        const Result<const FormatRow*> row = formatRowOf(bytes);
        if (!row)
            return fail(row.error());
        for (const ImageSize size : sizes)
            if (Status fits = detail::checkSize(size.width, size.height, (*row)->name); !fits)
                return fail(fits.error());
        if (!(*row)->decodeRows)
            return decodeWholeThenScale(bytes, sizes, transforms, notes);

        const EmbeddedMetadata metadata = readEmbeddedMetadata(bytes);
        const PixelTransform shown = transformForOrientation(metadata.orientation);
        // Rows are scaled as stored, to the sizes the pictures have before
        // they are turned upright: exact sums make that the same picture.
        std::vector<ImageSize> stored;
        for (const ImageSize size : sizes)
            stored.push_back(shown.swapsSides() ? ImageSize{size.height, size.width} : size);
        SharedSrgbTransform toSrgb;
        if (metadata.hasIccProfile) {
            Result<SharedSrgbTransform> made =
                srgbTransformFor(transforms, metadata.iccProfile, PixelLayout::Rgb);
            if (made && !(*made)->identity())
                toSrgb = std::move(made).value();
            if (notes)
                notes->unusableProfile = made ? std::string() : made.error();
        }
        ScaledRows receiver(stored, toSrgb.get(), (*row)->name);
        if (Status decoded = (*row)->decodeRows(bytes, receiver); !decoded)
            return fail(decoded.error());
        std::vector<Image> pictures = receiver.finish();
        if (!shown.identity()) {
            for (Image& picture : pictures) {
                picture = transformImage(picture, shown);
                if (picture.empty())
                    return fail(Reason::NoMemoryToTurn);
            }
        }
        return pictures;
    } catch (const std::bad_alloc&) {
        return fail(Reason::NoMemoryToScale);
    }
}

bool decodeHoldsWholePicture(std::span<const std::uint8_t> bytes)
{
    const Result<const FormatRow*> row = formatRowOf(bytes);
    return !row || !(*row)->readsRowByRow || !(*row)->readsRowByRow(bytes);
}

std::size_t scaledDecodeBytes(ImageSize stored, std::size_t sizeCount)
{
    // The decoder's row and libpng's two (previous and current, up to 8
    // bytes a pixel), and each scaler's sums.
    const std::size_t width = static_cast<std::size_t>(stored.width);
    return width * (3 + 2 * 8) + sizeCount * RowScaler::workingBytes(stored.width);
}

Result<Image> readImageFile(const std::string& path, SizeHint hint)
{
    Result<std::vector<std::uint8_t>> bytes = detail::readFile(path);
    if (!bytes)
        return fail(bytes.error());
    return decodeImage(*bytes, hint);
}

Result<ImageSize> probeImageSize(std::span<const std::uint8_t> bytes)
{
    const Result<const FormatRow*> row = formatRowOf(bytes);
    if (!row)
        return fail(row.error());
    Result<ImageSize> stored = (*row)->probe(bytes);
    if (!stored)
        return stored;
    return transformedSize(*stored, transformForOrientation(readOrientation(bytes)));
}

std::size_t decoderScratchBytes(std::span<const std::uint8_t> bytes, ImageSize size)
{
    const Result<const FormatRow*> row = formatRowOf(bytes);
    const int perPixel = row && (*row)->scratchPerPixel ? (*row)->scratchPerPixel(bytes) : 0;
    return static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) *
           static_cast<std::size_t>(perPixel);
}

Result<ImageSize> probeImageSize(const std::string& path)
{
    Result<std::vector<std::uint8_t>> start = detail::readFile(path, kProbePrefix);
    if (!start)
        return fail(start.error());
    Result<ImageSize> size = probeImageSize(*start);
    if (size || start->size() < kProbePrefix)
        return size;
    // The header may lie further in (a JPEG with a large EXIF block, an icon
    // whose image is stored late): try again with the whole file.
    Result<std::vector<std::uint8_t>> whole = detail::readFile(path);
    if (!whole)
        return fail(whole.error());
    return probeImageSize(*whole);
}

} // namespace pf::imaging
