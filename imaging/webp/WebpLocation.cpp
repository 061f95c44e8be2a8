/*
 * Walks the RIFF chunks of a WebP file from byte 12 and records each EXIF and "XMP " chunk as a
 * metadata block with its single byte range. removeWebpLocation passes those blocks to
 * removeLocationInPlace.
 */
#include "imaging/webp/WebpLocation.h"

#include "imaging/detail/Bytes.h"

#include <cstring>

namespace pf::imaging {

Result<std::vector<MetadataBlock>> webpLocationBlocks(std::span<const std::uint8_t> file)
{
    using detail::has;
    // "RIFF", size, "WEBP", then chunks of a four-letter name, a
    // little-endian size and the data, padded to an even length.
    std::vector<MetadataBlock> blocks;
    std::size_t at = 12;
    while (has(file, at, 8)) {
        const std::size_t size = detail::le32(file, at + 4);
        // A chunk whose stated size runs past the end stops the walk; the blocks found before it
        // are still returned.
        if (!has(file, at + 8, size))
            break;
        const BlockPiece piece{at + 8, size};
        if (std::memcmp(file.data() + at, "EXIF", 4) == 0)
            blocks.push_back({MetadataKind::Exif, "EXIF", gatherPieces(file, {piece}), {piece}});
        else if (std::memcmp(file.data() + at, "XMP ", 4) == 0)
            blocks.push_back({MetadataKind::Xmp, "XMP", gatherPieces(file, {piece}), {piece}});
        // An odd size takes one pad byte: a 5-byte chunk advances 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    return blocks;
}

Result<bool> removeWebpLocation(std::vector<std::uint8_t>& file)
{
    const Result<std::vector<MetadataBlock>> blocks = webpLocationBlocks(file);
    if (!blocks)
        return fail(blocks.error());
    return removeLocationInPlace(file, *blocks);
}

} // namespace pf::imaging
