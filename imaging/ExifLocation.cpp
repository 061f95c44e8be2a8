#include "imaging/ExifLocation.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace pf::imaging {

namespace {

constexpr std::uint16_t kGpsPointer = 0x8825;
constexpr std::uint16_t kExifPointer = 0x8769;
constexpr std::uint16_t kInteroperabilityPointer = 0xA005;
constexpr std::uint16_t kSubDirectories = 0x014A;
constexpr std::size_t kEntryBytes = 12;
// Real blocks hold a handful of directories of some dozens of entries, and
// one GPS directory of at most 32; a damaged one could chain thousands and
// make every check take time with the square of its size. Beyond these the
// walk stops, or the removal fails.
constexpr std::size_t kMostDirectories = 256;
constexpr std::size_t kMostEntries = 8192;
constexpr std::size_t kMostGpsDirectories = 8;
constexpr std::size_t kMostGpsEntries = 1024;

// A byte range [begin, end) of the TIFF structure.
struct Range {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool overlaps(const Range& other) const { return begin < other.end && other.begin < end; }
};

// The TIFF structure inside a block: where it starts and its byte order.
class Tiff {
public:
    explicit Tiff(std::span<const std::uint8_t> bytes, bool little)
        : m_bytes(bytes), m_little(little)
    {
    }
    std::size_t size() const { return m_bytes.size(); }
    bool has(std::size_t at, std::size_t count) const
    {
        return at <= m_bytes.size() && count <= m_bytes.size() - at;
    }
    std::uint32_t read(std::size_t at, int bytes) const
    {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            const std::uint32_t byte = m_bytes[at + static_cast<std::size_t>(i)];
            value |= m_little ? byte << (8 * i) : byte << (8 * (bytes - 1 - i));
        }
        return value;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    bool m_little;
};

// Where the TIFF header starts: at the start of the block or up to 16
// bytes later (behind "Exif\0\0" or a container's own header).
std::optional<std::size_t> tiffStart(std::span<const std::uint8_t> block)
{
    for (std::size_t at = 0; at <= 16 && at + 8 <= block.size(); ++at) {
        const std::uint8_t* b = block.data() + at;
        if ((b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0) ||
            (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42))
            return at;
    }
    return std::nullopt;
}

// The bytes a value of this TIFF type takes, per item; 0 for a type no
// reader knows (its value is read by nobody).
std::size_t typeBytes(std::uint32_t type)
{
    switch (type) {
    case 1: // BYTE
    case 2: // ASCII
    case 6: // SBYTE
    case 7: // UNDEFINED
        return 1;
    case 3: // SHORT
    case 8: // SSHORT
        return 2;
    case 4:  // LONG
    case 9:  // SLONG
    case 11: // FLOAT
    case 13: // IFD
        return 4;
    case 5:  // RATIONAL
    case 10: // SRATIONAL
    case 12: // DOUBLE
        return 8;
    default:
        return 0;
    }
}

// The value of the entry at entry, when it lies outside the entry (more
// than 4 bytes) and inside the structure.
std::optional<Range> outsideValue(const Tiff& tiff, std::size_t entry)
{
    const std::uint64_t bytes =
        std::uint64_t{typeBytes(tiff.read(entry + 2, 2))} * tiff.read(entry + 4, 4);
    if (bytes <= 4)
        return std::nullopt;
    const std::size_t at = tiff.read(entry + 8, 4);
    if (bytes > tiff.size() || !tiff.has(at, static_cast<std::size_t>(bytes)))
        return std::nullopt;
    return Range{at, at + static_cast<std::size_t>(bytes)};
}

struct Directory {
    std::size_t offset = 0;
    std::size_t entries = 0; // those inside the structure
    bool cut = false;        // the count names more, or the next pointer lies outside
};

struct GpsPointer {
    std::size_t directory = 0; // index into ExifWalk::directories
    std::size_t entry = 0;     // index of the entry in its directory
    std::size_t target = 0;    // offset of the GPS directory
};

// A range the block uses for something other than position: the header,
// a directory's table (owner: its index in ExifWalk::directories) or a value.
struct UsedRange {
    Range range;
    std::size_t owner = SIZE_MAX;
};

// Every directory a reader follows, every pointer to a GPS directory, and
// the bytes the directories and their values take.
struct ExifWalk {
    std::vector<Directory> directories;
    std::vector<GpsPointer> pointers;
    std::vector<UsedRange> used;
};

ExifWalk walkExif(const Tiff& tiff)
{
    ExifWalk walk;
    walk.used.push_back({{0, 8}}); // the header
    std::vector<std::size_t> pending{tiff.read(4, 4)};
    std::vector<std::size_t> seen;
    std::size_t entries = 0;
    while (!pending.empty() && walk.directories.size() < kMostDirectories &&
           entries < kMostEntries) {
        const std::size_t offset = pending.back();
        pending.pop_back();
        if (offset == 0 || std::find(seen.begin(), seen.end(), offset) != seen.end() ||
            !tiff.has(offset, 2))
            continue;
        seen.push_back(offset);
        Directory directory{offset, tiff.read(offset, 2), false};
        const std::size_t fitting = (tiff.size() - offset - 2) / kEntryBytes;
        if (directory.entries > fitting || !tiff.has(offset + 2 + directory.entries * 12, 4)) {
            directory.cut = true;
            directory.entries = std::min(directory.entries, fitting);
        }
        entries += directory.entries;
        const std::size_t tableEnd = offset + 2 + directory.entries * kEntryBytes;
        walk.used.push_back(
            {{offset, directory.cut ? tableEnd : tableEnd + 4}, walk.directories.size()});
        for (std::size_t index = 0; index < directory.entries; ++index) {
            const std::size_t entry = offset + 2 + index * kEntryBytes;
            const std::uint32_t tag = tiff.read(entry, 2);
            if (tag == kGpsPointer) {
                walk.pointers.push_back({walk.directories.size(), index, tiff.read(entry + 8, 4)});
                continue;
            }
            const std::optional<Range> value = outsideValue(tiff, entry);
            if (value)
                walk.used.push_back({*value});
            if (tag == kExifPointer || tag == kInteroperabilityPointer) {
                pending.push_back(tiff.read(entry + 8, 4));
            } else if (tag == kSubDirectories) {
                const std::uint32_t count = tiff.read(entry + 4, 4);
                if (!value && count >= 1) {
                    pending.push_back(tiff.read(entry + 8, 4));
                } else if (value) {
                    for (std::size_t at = value->begin;
                         at + 4 <= value->end && at < value->begin + 4 * kMostDirectories; at += 4)
                        pending.push_back(tiff.read(at, 4));
                }
            }
        }
        if (!directory.cut)
            pending.push_back(tiff.read(tableEnd, 4));
        walk.directories.push_back(directory);
    }
    return walk;
}

std::optional<Tiff> tiffOf(std::span<const std::uint8_t> block, std::size_t& start)
{
    const std::optional<std::size_t> at = tiffStart(block);
    if (!at)
        return std::nullopt;
    start = *at;
    return Tiff(block.subspan(*at), block[*at] == 'I');
}

} // namespace

bool exifHoldsLocation(std::span<const std::uint8_t> block)
{
    std::size_t start = 0;
    const std::optional<Tiff> tiff = tiffOf(block, start);
    return tiff && !walkExif(*tiff).pointers.empty();
}

Result<bool> removeExifLocation(std::span<std::uint8_t> block)
{
    std::size_t start = 0;
    const std::optional<Tiff> tiff = tiffOf(block, start);
    if (!tiff)
        return false;
    const ExifWalk walk = walkExif(*tiff);
    if (walk.pointers.empty())
        return false;

    // Plan first, so that a damaged block fails untouched: the GPS
    // directories and their values, which must not share a byte with
    // anything else the block holds.
    const auto damaged = [] { return fail("der EXIF-Block ist beschädigt"); };
    std::vector<std::size_t> targets;
    std::vector<std::size_t> holders; // the directories that hold a pointer
    for (const GpsPointer& pointer : walk.pointers) {
        if (walk.directories[pointer.directory].cut)
            return damaged();
        targets.push_back(pointer.target);
        holders.push_back(pointer.directory);
    }
    for (std::vector<std::size_t>* list : {&targets, &holders}) {
        std::sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }
    if (targets.size() > kMostGpsDirectories)
        return damaged();
    std::vector<Range> wiped;
    for (const std::size_t target : targets) {
        if (!tiff->has(target, 2))
            continue; // points nowhere: nothing to wipe
        const std::size_t entries = tiff->read(target, 2);
        if (entries > kMostGpsEntries || !tiff->has(target, 2 + entries * kEntryBytes + 4))
            return damaged();
        wiped.push_back({target, target + 2 + entries * kEntryBytes + 4});
        for (std::size_t index = 0; index < entries; ++index)
            if (const std::optional<Range> value =
                    outsideValue(*tiff, target + 2 + index * kEntryBytes))
                wiped.push_back(*value);
    }
    for (const Range& range : wiped)
        for (const UsedRange& other : walk.used)
            if (range.overlaps(other.range))
                return damaged();
    // A directory that loses an entry moves the rest of its table: no other
    // directory or value may lie inside it.
    for (const std::size_t holder : holders) {
        const Range* table = nullptr;
        for (const UsedRange& used : walk.used)
            if (used.owner == holder)
                table = &used.range;
        for (const UsedRange& other : walk.used)
            if (table && other.owner != holder && table->overlaps(other.range))
                return damaged();
    }

    const std::span<std::uint8_t> bytes = block.subspan(start);
    for (const Range& range : wiped)
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(range.begin),
                  bytes.begin() + static_cast<std::ptrdiff_t>(range.end), std::uint8_t{0});
    // Each pointer goes from its directory; the later entries and the next
    // pointer move up by one entry, and the freed bytes at the end are zeroed.
    // Later entries first, so that the indexes of earlier ones hold.
    std::vector<GpsPointer> pointers = walk.pointers;
    std::sort(pointers.begin(), pointers.end(), [](const GpsPointer& a, const GpsPointer& b) {
        return a.directory != b.directory ? a.directory < b.directory : a.entry > b.entry;
    });
    std::vector<std::size_t> removed(walk.directories.size(), 0);
    for (const GpsPointer& pointer : pointers) {
        const Directory& directory = walk.directories[pointer.directory];
        const std::size_t entries = directory.entries - removed[pointer.directory];
        const std::size_t entry = directory.offset + 2 + pointer.entry * kEntryBytes;
        const std::size_t tableEnd = directory.offset + 2 + entries * kEntryBytes + 4;
        std::memmove(bytes.data() + entry, bytes.data() + entry + kEntryBytes,
                     tableEnd - entry - kEntryBytes);
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(tableEnd - kEntryBytes),
                  bytes.begin() + static_cast<std::ptrdiff_t>(tableEnd), std::uint8_t{0});
        ++removed[pointer.directory];
        const std::size_t count = entries - 1;
        const bool little = bytes[0] == 'I';
        bytes[directory.offset] = static_cast<std::uint8_t>(little ? count : count >> 8);
        bytes[directory.offset + 1] = static_cast<std::uint8_t>(little ? count >> 8 : count);
    }
    return true;
}

} // namespace pf::imaging
