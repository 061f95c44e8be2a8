/*
 * Gathers a block's scattered pieces into one content and judges a block's position by its kind.
 * EXIF and XMP blocks are cleaned in place: each is cleaned as a copy and, when anything changed,
 * written back over the same pieces in the same order. A cleaner must therefore keep the content's
 * length.
 */
#include "imaging/MetadataBlocks.h"

#include "imaging/ExifLocation.h"
#include "imaging/LocationProperties.h"
#include "imaging/XmpLocation.h"

#include <algorithm>

namespace pf::imaging {

std::vector<std::uint8_t> gatherPieces(std::span<const std::uint8_t> file,
                                       const std::vector<BlockPiece>& pieces)
{
    std::vector<std::uint8_t> bytes;
    for (const BlockPiece& piece : pieces) {
        // No bounds are checked here: every piece must lie inside file.
        const auto start = file.begin() + static_cast<std::ptrdiff_t>(piece.offset);
        bytes.insert(bytes.end(), start, start + static_cast<std::ptrdiff_t>(piece.size));
    }
    return bytes;
}

std::optional<std::string> blockLocation(const MetadataBlock& block)
{
    switch (block.kind) {
    case MetadataKind::Exif:
        if (exifHoldsLocation(block.bytes))
            return "EXIF GPS";
        return std::nullopt;
    case MetadataKind::Xmp:
        return xmpLocation(block.bytes);
    case MetadataKind::TextKey: {
        const std::string key(block.bytes.begin(), block.bytes.end());
        if (isLocationPropertyKey(key))
            return key;
        return std::nullopt;
    }
    }
    return std::nullopt;
}

Result<bool> removeLocationInPlace(std::span<std::uint8_t> file,
                                   const std::vector<MetadataBlock>& blocks)
{
    bool changed = false;
    for (const MetadataBlock& block : blocks) {
        // Blocks the file does not hold as they are (no pieces) are left to their format. So are
        // text keys, which hold only a key.
        if (block.pieces.empty() || block.kind == MetadataKind::TextKey)
            continue;
        std::vector<std::uint8_t> content = block.bytes;
        bool cleaned = false;
        if (block.kind == MetadataKind::Exif) {
            const Result<bool> removed = removeExifLocation(content);
            if (!removed)
                return fail(block.where + ": " + removed.error());
            cleaned = *removed;
        } else {
            cleaned = blankXmpLocation(content);
        }
        if (!cleaned)
            continue;
        // The content is split back by the pieces' sizes: pieces {100, 10} and {300, 5} take
        // content bytes 0–9 to file bytes 100–109 and content bytes 10–14 to file bytes 300–304.
        auto from = content.begin();
        for (const BlockPiece& piece : block.pieces) {
            std::copy(from, from + static_cast<std::ptrdiff_t>(piece.size),
                      file.begin() + static_cast<std::ptrdiff_t>(piece.offset));
            from += static_cast<std::ptrdiff_t>(piece.size);
        }
        changed = true;
    }
    return changed;
}

} // namespace pf::imaging
