/*
 * Chooses one entry from an icon's directory and probes or decodes it. chosenEntry walks the
 * 16-byte directory records, slices out each image with entryImage, reads its size from the
 * embedded PNG or bitmap header, and keeps the largest. probeIco and decodeIco both run that same
 * choice, so they agree on the entry; decoding then picks the PNG or icon-bitmap decoder by the
 * entry's first bytes.
 */
#include "imaging/bmp/Ico.h"

#include "common/Reasons.h"
#include "imaging/bmp/Bmp.h"
#include "imaging/detail/Bytes.h"
#include "imaging/png/PngCodec.h"

#include <optional>

// Layout: ICONDIR (6 bytes) followed by ICONDIRENTRY records of 16 bytes,
// as Microsoft documents the icon resource format.

namespace pf::imaging {

using detail::has;
using detail::le16;
using detail::le32;

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t kDirectorySize = 6;
constexpr std::size_t kEntrySize = 16;

// The image bytes of entry `index`.
Result<Bytes> entryImage(Bytes bytes, std::size_t index)
{
    // Entry 2's record starts at 6 + 16 * 2 = 38; its byte count is at +8 and its image offset at
    // +12.
    const std::size_t at = kDirectorySize + kEntrySize * index;
    if (!has(bytes, at, kEntrySize))
        return fail(Reason::IconDirectoryTruncated);
    const std::uint32_t size = le32(bytes, at + 8);
    const std::uint32_t offset = le32(bytes, at + 12);
    if (offset >= bytes.size())
        return fail(Reason::IconImagePastEnd);
    // The offset check comes first so that bytes.size() - offset cannot wrap below zero.
    if (size > bytes.size() - offset)
        return fail(Reason::IconImageTruncated);
    return bytes.subspan(offset, size);
}

Result<ImageSize> probeEntry(Bytes image)
{
    if (looksLikePng(image))
        return probePng(image);
    return detail::probeIconDib(image);
}

// The entry to show, with its size from its own header (the directory's
// byte-sized width and height cannot say 256 or more).
struct Chosen {
    Bytes image;
    ImageSize size;
};

Result<Chosen> chosenEntry(Bytes bytes)
{
    if (!looksLikeIco(bytes))
        return fail(Reason::NotAnIcon);
    const std::size_t entries = le16(bytes, 4);
    std::optional<Chosen> best;
    long long bestPixels = 0;
    unsigned bestBits = 0;
    std::optional<Error> firstFailure;
    for (std::size_t index = 0; index < entries; ++index) {
        const Result<Bytes> image = entryImage(bytes, index);
        // A failed slice also leaves size failed, so both kinds of failure take the one path
        // below.
        Result<ImageSize> size = fail(image.error());
        if (image)
            size = probeEntry(*image);
        if (!size) {
            if (!firstFailure)
                firstFailure = fail(size.error());
            // A truncated record means every later record is missing too, so the loop stops; a bad
            // image inside a whole record only skips that entry.
            if (!has(bytes, kDirectorySize + kEntrySize * index, kEntrySize))
                break; // the directory itself ends here
            continue;
        }
        const long long pixels = static_cast<long long>(size->width) * size->height;
        // Offset 6 of the record is the bit-count word, used only to break ties.
        const unsigned bits = le16(bytes, kDirectorySize + kEntrySize * index + 6);
        // Strict comparisons keep the earlier entry on a full tie: 32 x 32 at 32 bits beats 32 x
        // 32 at 8 bits, and a second 32 x 32 at 32 bits is ignored.
        if (!best || pixels > bestPixels || (pixels == bestPixels && bits > bestBits)) {
            best = Chosen{*image, *size};
            bestPixels = pixels;
            bestBits = bits;
        }
    }
    // looksLikeIco demands at least one entry, so an empty best means the first entry failed and
    // firstFailure is set.
    if (!best)
        return *firstFailure;
    return *best;
}

} // namespace

bool looksLikeIco(std::span<const std::uint8_t> bytes)
{
    return has(bytes, 0, 6) && le16(bytes, 0) == 0 && le16(bytes, 2) == 1 && le16(bytes, 4) > 0;
}

Result<ImageSize> probeIco(std::span<const std::uint8_t> bytes)
{
    Result<Chosen> chosen = chosenEntry(bytes);
    if (!chosen)
        return fail(chosen.error());
    return chosen->size;
}

Result<Image> decodeIco(std::span<const std::uint8_t> bytes)
{
    Result<Chosen> chosen = chosenEntry(bytes);
    if (!chosen)
        return fail(chosen.error());
    if (looksLikePng(chosen->image))
        return decodePng(chosen->image);
    return detail::decodeIconDib(chosen->image);
}

} // namespace pf::imaging
