#include "imaging/heif/HeifLocation.h"

#include "imaging/detail/Bytes.h"
#include "imaging/heif/HeifCodec.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pf::imaging {

namespace {

using detail::Bytes;
using detail::has;

// A box: where its content starts and ends in the file (ISO/IEC 14496-12,
// 4.2: a 32-bit size, the type, a 64-bit size when the first is 1, and a
// size of 0 for a box that runs to the end of its parent).
struct Box {
    char type[4] = {};
    std::size_t content = 0;
    std::size_t end = 0;
    bool is(const char* name) const { return std::memcmp(type, name, 4) == 0; }
};

// The boxes inside [begin, end) of bytes; nullopt when one runs past end.
std::optional<std::vector<Box>> boxesIn(Bytes bytes, std::size_t begin, std::size_t end)
{
    std::vector<Box> boxes;
    std::size_t at = begin;
    while (at < end) {
        if (end - at < 8)
            return std::nullopt;
        Box box;
        std::memcpy(box.type, bytes.data() + at + 4, 4);
        std::uint64_t size = detail::be32(bytes, at);
        std::size_t header = 8;
        if (size == 1) {
            if (end - at < 16)
                return std::nullopt;
            size = std::uint64_t{detail::be32(bytes, at + 8)} << 32 | detail::be32(bytes, at + 12);
            header = 16;
        } else if (size == 0) {
            size = end - at;
        }
        if (size < header || size > end - at)
            return std::nullopt;
        box.content = at + header;
        box.end = at + static_cast<std::size_t>(size);
        boxes.push_back(box);
        at = box.end;
    }
    return boxes;
}

const Box* find(const std::vector<Box>& boxes, const char* type)
{
    for (const Box& box : boxes)
        if (box.is(type))
            return &box;
    return nullptr;
}

// Reads big-endian fields one after another inside [at, end), remembering
// whether one ran past the end.
class FieldReader {
public:
    FieldReader(Bytes bytes, std::size_t at, std::size_t end) : m_bytes(bytes), m_at(at), m_end(end)
    {
    }
    bool ok() const { return m_ok; }
    std::size_t at() const { return m_at; }
    // An unsigned number of 0, 1, 2, 4 or 8 bytes.
    std::uint64_t number(std::size_t bytes)
    {
        if (!m_ok || bytes > m_end - m_at) {
            m_ok = false;
            return 0;
        }
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < bytes; ++i)
            value = value << 8 | m_bytes[m_at + i];
        m_at += bytes;
        return value;
    }
    // A text ended by a zero byte (or by the end).
    std::string text()
    {
        std::string value;
        while (m_ok && m_at < m_end && m_bytes[m_at] != 0)
            value += static_cast<char>(m_bytes[m_at++]);
        if (m_at < m_end)
            ++m_at;
        return value;
    }

private:
    Bytes m_bytes;
    std::size_t m_at;
    std::size_t m_end;
    bool m_ok = true;
};

struct Item {
    MetadataKind kind = MetadataKind::Exif;
    bool encoded = false; // content_encoding names a compression
};

// The EXIF and XMP items of the item information box, by item id.
std::optional<std::map<std::uint32_t, Item>> metadataItems(Bytes file, const Box& iinf)
{
    FieldReader fields(file, iinf.content, iinf.end);
    const std::uint64_t version = fields.number(1);
    fields.number(3);
    fields.number(version == 0 ? 2 : 4); // entry count: the boxes tell
    if (!fields.ok())
        return std::nullopt;
    const std::optional<std::vector<Box>> entries = boxesIn(file, fields.at(), iinf.end);
    if (!entries)
        return std::nullopt;
    std::map<std::uint32_t, Item> items;
    for (const Box& entry : *entries) {
        if (!entry.is("infe"))
            continue;
        FieldReader infe(file, entry.content, entry.end);
        const std::uint64_t entryVersion = infe.number(1);
        infe.number(3);
        if (entryVersion < 2)
            continue; // no item type: no HEIF item
        const auto id = static_cast<std::uint32_t>(infe.number(entryVersion == 2 ? 2 : 4));
        infe.number(2); // protection index
        const std::uint64_t type = infe.number(4);
        infe.text(); // item name
        if (!infe.ok())
            return std::nullopt;
        if (type == 0x45786966) { // "Exif"
            items[id] = {MetadataKind::Exif, false};
        } else if (type == 0x6D696D65) { // "mime"
            const std::string contentType = infe.text();
            const std::string encoding = infe.text();
            if (contentType == "application/rdf+xml")
                items[id] = {MetadataKind::Xmp, !encoding.empty()};
        }
    }
    return items;
}

// Where each listed item's extents lie in the file; fails for an item that
// is made of other items or lies outside the file.
Result<std::map<std::uint32_t, std::vector<BlockPiece>>>
itemPieces(Bytes file, const Box& iloc, const Box* idat,
           const std::map<std::uint32_t, Item>& wanted)
{
    const auto damaged = [] { return fail("die Lage der Metadaten ist nicht lesbar"); };
    FieldReader fields(file, iloc.content, iloc.end);
    const std::uint64_t version = fields.number(1);
    fields.number(3);
    const std::uint64_t sizes = fields.number(1);
    const std::uint64_t moreSizes = fields.number(1);
    const std::size_t offsetSize = sizes >> 4;
    const std::size_t lengthSize = sizes & 15;
    const std::size_t baseOffsetSize = moreSizes >> 4;
    const std::size_t indexSize = version == 1 || version == 2 ? (moreSizes & 15) : 0;
    const std::uint64_t count = fields.number(version < 2 ? 2 : 4);
    std::map<std::uint32_t, std::vector<BlockPiece>> located;
    for (std::uint64_t item = 0; item < count && fields.ok(); ++item) {
        const auto id = static_cast<std::uint32_t>(fields.number(version < 2 ? 2 : 4));
        const std::uint64_t construction = version == 1 || version == 2 ? fields.number(2) & 15 : 0;
        const std::uint64_t reference = fields.number(2);
        const std::uint64_t base = fields.number(baseOffsetSize);
        const std::uint64_t extents = fields.number(2);
        std::vector<BlockPiece> pieces;
        bool placed = construction <= 1 && reference == 0;
        // Extents of no bytes at all name the whole file each: no metadata
        // item lies so, and reading 65535 of them for every item would only
        // cost time.
        const bool empty = indexSize + offsetSize + lengthSize == 0;
        if (empty && extents > 0)
            placed = false;
        for (std::uint64_t extent = 0; extent < extents && fields.ok() && !empty; ++extent) {
            fields.number(indexSize);
            const std::uint64_t offset = fields.number(offsetSize);
            const std::uint64_t length = fields.number(lengthSize);
            // In the file, or in the item data box.
            const std::size_t origin = construction == 1 && idat ? idat->content : 0;
            const std::size_t limit = construction == 1 && idat ? idat->end : file.size();
            if (construction == 1 && !idat)
                placed = false;
            if (length == 0 || base > limit || offset > limit || origin + base + offset > limit ||
                length > limit - (origin + base + offset)) {
                placed = false;
                continue;
            }
            pieces.push_back({static_cast<std::size_t>(origin + base + offset),
                              static_cast<std::size_t>(length)});
        }
        if (!fields.ok())
            return damaged();
        if (!wanted.contains(id))
            continue;
        if (!placed)
            return fail("die Metadaten liegen nicht lesbar in der Datei");
        located[id] = std::move(pieces);
    }
    if (!fields.ok())
        return damaged();
    return located;
}

// The pieces without their first skip bytes.
std::vector<BlockPiece> withoutStart(std::vector<BlockPiece> pieces, std::size_t skip)
{
    std::vector<BlockPiece> rest;
    for (BlockPiece piece : pieces) {
        const std::size_t dropped = std::min(skip, piece.size);
        skip -= dropped;
        piece.offset += dropped;
        piece.size -= dropped;
        if (piece.size > 0)
            rest.push_back(piece);
    }
    return rest;
}

} // namespace

Result<std::vector<MetadataBlock>> heifLocationBlocks(std::span<const std::uint8_t> file)
{
    const auto damaged = [] { return fail("die Kästen der HEIF-Datei sind nicht lesbar"); };
    const std::optional<std::vector<Box>> top = boxesIn(file, 0, file.size());
    if (!top)
        return damaged();
    std::vector<MetadataBlock> blocks;
    if (const Box* meta = find(*top, "meta")) {
        // The meta box is a full box: a version and flags in front of its
        // children.
        const std::optional<std::vector<Box>> children =
            meta->end - meta->content >= 4 ? boxesIn(file, meta->content + 4, meta->end)
                                           : std::nullopt;
        if (!children)
            return damaged();
        const Box* iinf = find(*children, "iinf");
        const Box* iloc = find(*children, "iloc");
        const std::optional<std::map<std::uint32_t, Item>> items =
            iinf ? metadataItems(file, *iinf) : std::map<std::uint32_t, Item>{};
        if (!items)
            return damaged();
        if (!items->empty()) {
            if (!iloc)
                return damaged();
            Result<std::map<std::uint32_t, std::vector<BlockPiece>>> located =
                itemPieces(file, *iloc, find(*children, "idat"), *items);
            if (!located)
                return fail(located.error());
            for (const auto& [id, item] : *items) {
                const auto pieces = located->find(id);
                if (pieces == located->end())
                    continue; // no data stored: nothing to read
                const std::string where = (item.kind == MetadataKind::Exif ? "EXIF" : "XMP") +
                                          std::string(" (HEIF-Element ") + std::to_string(id) + ")";
                if (item.encoded)
                    return fail(where + ": komprimierte XMP-Daten lassen sich nicht bereinigen");
                MetadataBlock block{item.kind, where, gatherPieces(file, pieces->second),
                                    pieces->second};
                if (item.kind == MetadataKind::Exif) {
                    // The block starts with the offset of its TIFF header
                    // behind this field.
                    if (block.bytes.size() < 4)
                        continue;
                    const std::size_t skip = std::min<std::size_t>(
                        block.bytes.size(), 4 + std::size_t{detail::be32(block.bytes, 0)});
                    block.pieces = withoutStart(std::move(block.pieces), skip);
                    block.bytes.erase(block.bytes.begin(),
                                      block.bytes.begin() + static_cast<std::ptrdiff_t>(skip));
                }
                blocks.push_back(std::move(block));
            }
        }
    }
    // What libheif takes as the primary picture's metadata, judged as well.
    if (const auto handedOut = readHeifMetadataBlocks(file)) {
        for (const std::vector<std::uint8_t>& content : *handedOut) {
            const std::string_view text(reinterpret_cast<const char*>(content.data()),
                                        content.size());
            const bool xmp = text.find("<x:xmpmeta") != std::string_view::npos ||
                             text.find("<rdf:RDF") != std::string_view::npos;
            blocks.push_back({xmp ? MetadataKind::Xmp : MetadataKind::Exif,
                              xmp ? "XMP (libheif)" : "EXIF (libheif)",
                              content,
                              {}});
        }
    }
    return blocks;
}

Result<bool> removeHeifLocation(std::vector<std::uint8_t>& file)
{
    const Result<std::vector<MetadataBlock>> blocks = heifLocationBlocks(file);
    if (!blocks)
        return fail(blocks.error());
    return removeLocationInPlace(file, *blocks);
}

} // namespace pf::imaging
