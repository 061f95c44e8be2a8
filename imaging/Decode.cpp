#include "imaging/Decode.h"

#include "common/Reasons.h"
#include "imaging/Bmp.h"
#include "imaging/EmbeddedMetadata.h"
#include "imaging/Ico.h"
#include "imaging/JpegCodec.h"
#include "imaging/Orientation.h"
#include "imaging/PngCodec.h"
#include "imaging/detail/FileIo.h"

namespace pf::imaging {

namespace {

constexpr std::size_t kProbePrefix = 64 * 1024;

// The pixels as the file stores them.
Result<Image> decodeStored(std::span<const std::uint8_t> bytes, SizeHint hint)
{
    if (bytes.empty())
        return fail(Reason::EmptyFile);
    if (looksLikeBmp(bytes))
        return decodeBmp(bytes);
    if (looksLikeIco(bytes))
        return decodeIco(bytes);
    if (looksLikeJpeg(bytes))
        return decodeJpeg(bytes, hint);
    if (looksLikePng(bytes))
        return decodePng(bytes);
    return fail(Reason::UnknownPictureFormat);
}

Result<ImageSize> probeStored(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return fail(Reason::EmptyFile);
    if (looksLikeBmp(bytes))
        return probeBmp(bytes);
    if (looksLikeIco(bytes))
        return probeIco(bytes);
    if (looksLikeJpeg(bytes))
        return probeJpeg(bytes);
    if (looksLikePng(bytes))
        return probePng(bytes);
    return fail(Reason::UnknownPictureFormat);
}

} // namespace

Result<Image> decodeImage(std::span<const std::uint8_t> bytes, SizeHint hint)
{
    const EmbeddedMetadata metadata = readEmbeddedMetadata(bytes);
    const PixelTransform shown = transformForOrientation(metadata.orientation);
    // The hint speaks of the picture as shown; the decoder sees it as stored.
    if (shown.swapsSides())
        hint = {hint.minHeight, hint.minWidth};
    Result<Image> stored = decodeStored(bytes, hint);
    if (!stored || shown.identity())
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
    Result<ImageSize> stored = probeStored(bytes);
    if (!stored)
        return stored;
    return transformedSize(*stored, transformForOrientation(readOrientation(bytes)));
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
