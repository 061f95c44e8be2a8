#include "imaging/Decode.h"

#include "common/Reasons.h"
#include "imaging/ColourProfile.h"
#include "imaging/EmbeddedMetadata.h"
#include "imaging/FormatTable.h"
#include "imaging/Orientation.h"
#include "imaging/detail/FileIo.h"

#include <optional>

namespace pf::imaging {

namespace {

constexpr std::size_t kProbePrefix = 64 * 1024;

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
