/*
 * Finds, in a JPEG and any pictures appended right after it, every APP1 segment that may carry a
 * position, and turns each into a metadata block. visitApp1Segments walks the markers of each
 * picture, past its scans too, and hands each APP1 payload to jpegLocationBlocks, which sorts it
 * by identifier. Extended XMP pieces are gathered per GUID and become a block only once they join
 * into the whole packet. One incomplete packet fails the whole result, so removeJpegLocation then
 * changes nothing.
 */
#include "imaging/jpeg/JpegLocation.h"

#include "imaging/Orientation.h"
#include "imaging/jpeg/JpegSegments.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

namespace pf::imaging {

namespace {

using detail::be32;
using detail::has;

// The explicit lengths keep the terminating NUL in the identifier (28 characters plus NUL here, 34
// plus NUL below), so a longer identifier that merely begins with these characters does not match.
constexpr std::string_view kXmpId{"http://ns.adobe.com/xap/1.0/\0", 29};
constexpr std::string_view kExtendedXmpId{"http://ns.adobe.com/xmp/extension/\0", 35};
// The identifier, the GUID (32 hexadecimal digits), the full length and
// the piece's offset.
constexpr std::size_t kExtendedHeader = 35 + 32 + 4 + 4;

// The size test comes first so memcmp never reads past a short payload, such as the empty payload
// of a segment whose length field is below 2.
bool startsWith(std::span<const std::uint8_t> payload, std::string_view id)
{
    return payload.size() >= id.size() && std::memcmp(payload.data(), id.data(), id.size()) == 0;
}

// The pieces of one extended packet, by their offset in it.
struct ExtendedXmp {
    // The full length as the latest piece gives it; lengthsDiffer records that two pieces of one
    // GUID disagreed on it.
    std::uint32_t length = 0;
    bool lengthsDiffer = false;
    // Keyed by offset, so iteration yields the pieces in offset order; a second piece at an offset
    // already held is dropped and only sets piecesRepeat.
    std::map<std::uint32_t, BlockPiece> pieces;
    bool piecesRepeat = false;
};

// Calls visit(payload offset, payload size) for each APP1 segment of every
// picture in the file, as told in the header.
template <typename Visit> void visitApp1Segments(std::span<const std::uint8_t> file, Visit visit)
{
    std::size_t picture = 0;
    // A following picture counts only when its start marker sits right after the previous end
    // marker; any other bytes there end the walk.
    while (has(file, picture, 2) && file[picture] == 0xFF && file[picture + 1] == 0xD8) {
        std::size_t at = picture + 2;
        bool ended = false;
        for (;;) {
            const std::optional<std::size_t> code = detail::findJpegMarker(file, at);
            if (!code)
                return;
            const std::uint8_t marker = file[*code];
            if (marker == 0xD9) {
                at = *code + 1;
                ended = true;
                break;
            }
            if (detail::jpegMarkerHasNoLength(marker)) {
                at = *code + 1;
                continue;
            }
            if (!has(file, *code + 1, 2))
                return;
            const std::size_t declared = detail::be16(file, *code + 1);
            // Counts the FF and marker too: a declared length of 16 gives 18 bytes, and one below
            // 2 counts as 2, giving 4 bytes and an empty payload.
            const std::size_t length = 2 + (declared < 2 ? 2 : declared);
            const std::size_t start = *code - 1;
            if (!has(file, start, length))
                return;
            if (marker == 0xE1)
                visit(start + 4, length - 4);
            // Behind a scan header the coded data follows, which the search
            // for the next marker passes over.
            at = start + length;
        }
        if (!ended)
            return;
        picture = at;
    }
}

} // namespace

Result<std::vector<MetadataBlock>> jpegLocationBlocks(std::span<const std::uint8_t> file)
{
    std::vector<MetadataBlock> blocks;
    std::map<std::string, ExtendedXmp> extended;
    visitApp1Segments(file, [&](std::size_t offset, std::size_t size) {
        const std::span<const std::uint8_t> payload = file.subspan(offset, size);
        if (startsWith(payload, {reinterpret_cast<const char*>(kExifId), sizeof kExifId})) {
            const BlockPiece piece{offset + sizeof kExifId, size - sizeof kExifId};
            blocks.push_back(
                {MetadataKind::Exif, "EXIF (APP1)", gatherPieces(file, {piece}), {piece}});
        } else if (startsWith(payload, kXmpId)) {
            const BlockPiece piece{offset + kXmpId.size(), size - kXmpId.size()};
            blocks.push_back(
                {MetadataKind::Xmp, "XMP (APP1)", gatherPieces(file, {piece}), {piece}});
        } else if (startsWith(payload, kExtendedXmpId) && size > kExtendedHeader) {
            // Bytes 35 to 66 are the GUID, the full length sits at 67 and the offset at 71; the
            // size test above leaves at least one byte of piece after them.
            const std::string guid(payload.begin() + 35, payload.begin() + 67);
            ExtendedXmp& packet = extended[guid];
            const std::uint32_t length = be32(payload, 67);
            if (!packet.pieces.empty() && packet.length != length)
                packet.lengthsDiffer = true;
            packet.length = length;
            const BlockPiece piece{offset + kExtendedHeader, size - kExtendedHeader};
            if (!packet.pieces.emplace(be32(payload, 71), piece).second)
                packet.piecesRepeat = true;
        }
    });
    for (const auto& [guid, packet] : extended) {
        // The pieces must follow each other without a gap or an overlap and
        // end at the full length, as the readers that take them expect.
        std::size_t end = 0;
        std::vector<BlockPiece> pieces;
        for (const auto& [offset, piece] : packet.pieces) {
            // For pieces at 0 (60000 bytes) and 60000 (15000 bytes) with a full length of 75000,
            // end reaches 75000 and both are kept; pieces at 0 and 61000 stop here with one kept,
            // which the test below fails.
            if (offset != end)
                break;
            end += piece.size;
            pieces.push_back(piece);
        }
        if (packet.lengthsDiffer || packet.piecesRepeat || end != packet.length ||
            pieces.size() != packet.pieces.size())
            return fail("die erweiterten XMP-Daten sind unvollständig");
        blocks.push_back({MetadataKind::Xmp, "erweitertes XMP (APP1)", gatherPieces(file, pieces),
                          std::move(pieces)});
    }
    return blocks;
}

Result<bool> removeJpegLocation(std::vector<std::uint8_t>& file)
{
    const Result<std::vector<MetadataBlock>> blocks = jpegLocationBlocks(file);
    if (!blocks)
        return fail(blocks.error());
    return removeLocationInPlace(file, *blocks);
}

} // namespace pf::imaging
