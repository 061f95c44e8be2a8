#include "imaging/bmp/Ico.h"

#include "common/Reasons.h"
#include "imaging/bmp/Bmp.h"
#include "imaging/detail/Bytes.h"
#include "imaging/png/PngCodec.h"

// Layout: ICONDIR (6 bytes) followed by ICONDIRENTRY records of 16 bytes,
// as Microsoft documents the icon resource format.

namespace pf::imaging {

using detail::has;
using detail::le16;
using detail::le32;

namespace {

Result<std::span<const std::uint8_t>> firstEntry(std::span<const std::uint8_t> bytes)
{
    if (!looksLikeIco(bytes))
        return fail(Reason::NotAnIcon);
    if (!has(bytes, 6, 16))
        return fail(Reason::IconDirectoryTruncated);
    const std::uint32_t size = le32(bytes, 6 + 8);
    const std::uint32_t offset = le32(bytes, 6 + 12);
    if (offset >= bytes.size())
        return fail(Reason::IconImagePastEnd);
    if (size > bytes.size() - offset)
        return fail(Reason::IconImageTruncated);
    return bytes.subspan(offset, size);
}

} // namespace

bool looksLikeIco(std::span<const std::uint8_t> bytes)
{
    return has(bytes, 0, 6) && le16(bytes, 0) == 0 && le16(bytes, 2) == 1 && le16(bytes, 4) > 0;
}

Result<ImageSize> probeIco(std::span<const std::uint8_t> bytes)
{
    Result<std::span<const std::uint8_t>> entry = firstEntry(bytes);
    if (!entry)
        return fail(entry.error());
    if (looksLikePng(*entry))
        return probePng(*entry);
    return detail::probeIconDib(*entry);
}

Result<Image> decodeIco(std::span<const std::uint8_t> bytes)
{
    Result<std::span<const std::uint8_t>> entry = firstEntry(bytes);
    if (!entry)
        return fail(entry.error());
    if (looksLikePng(*entry))
        return decodePng(*entry);
    return detail::decodeIconDib(*entry);
}

} // namespace pf::imaging
