#include "imaging/Decode.h"

#include "common/Reasons.h"
#include "imaging/Bmp.h"
#include "imaging/Ico.h"
#include "imaging/JpegCodec.h"
#include "imaging/PngCodec.h"
#include "imaging/detail/FileIo.h"

namespace pf::imaging {

namespace {

constexpr std::size_t kProbePrefix = 64 * 1024;

} // namespace

Result<Image> decodeImage(std::span<const std::uint8_t> bytes, SizeHint hint)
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

Result<Image> readImageFile(const std::string& path, SizeHint hint)
{
    Result<std::vector<std::uint8_t>> bytes = detail::readFile(path);
    if (!bytes)
        return fail(bytes.error());
    return decodeImage(*bytes, hint);
}

Result<ImageSize> probeImageSize(std::span<const std::uint8_t> bytes)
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
