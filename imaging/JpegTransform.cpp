/*
 * Reads, rewrites and losslessly turns JPEG files at the level of their marker segments.
 * walkSegments parses the headers from the start marker up to the first scan and hands each
 * segment that has a length to a visitor. The EXIF and ICC tests, the orientation reset, metadata
 * copying and metadata insertion are all built on that walk. Turning goes through libjpeg-turbo's
 * transform in perfect mode, and is refused beforehand when partial edge blocks would have to
 * move. Turned and inserted outputs leave with their EXIF orientation set to 1.
 */
#include "imaging/JpegTransform.h"

#include "common/Reasons.h"
#include "imaging/Rotate.h"
#include "imaging/detail/Bytes.h"

#include <cstring>
#include <new>
#include <string>

#include <turbojpeg.h>

// Marker layout after ITU T.81 annex B; the EXIF block after the Exif 2.32
// standard (CIPA DC-008), section 4.6: "Exif\0\0", then a TIFF header and
// IFD0, whose entries are 12 bytes: tag, type, count, value.

namespace pf::imaging {

namespace {

using detail::be16;
using detail::has;

constexpr std::uint8_t kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};
constexpr char kIccId[] = "ICC_PROFILE"; // with its terminating zero: 12 bytes

// One marker segment as found in the file: start and length are enough to copy it out whole, or to
// reach its payload at start + 4, past FF, marker and the two length bytes.
struct Segment {
    std::uint8_t marker = 0;
    std::size_t start = 0;  // offset of the FF
    std::size_t length = 0; // whole segment, marker included
};

// Walks the marker segments between the start marker and the first scan.
// visit(segment) returns false to stop early.
template <typename Visit> Status walkSegments(std::span<const std::uint8_t> jpeg, Visit&& visit)
{
    // Success means a scan or end-of-image marker was reached or the visitor stopped; running out
    // of bytes without either is an error.
    if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
        return fail(Reason::NotAJpeg);
    std::size_t at = 2;
    while (at < jpeg.size()) {
        if (jpeg[at] != 0xFF)
            return fail(Reason::JpegMarkersDamaged);
        std::size_t markerAt = at;
        // Runs of FF before a marker are padding; markerAt ends on the marker byte, so the segment
        // starts at the last FF.
        while (markerAt < jpeg.size() && jpeg[markerAt] == 0xFF)
            ++markerAt; // fill bytes
        if (markerAt >= jpeg.size())
            return fail(Reason::JpegMarkersPastEnd);
        const std::uint8_t marker = jpeg[markerAt];
        if (marker == 0xDA || marker == 0xD9)
            return {};
        // TEM and the restart markers carry no length field, so the walk steps past them without
        // visiting them.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at = markerAt + 1;
            continue;
        }
        if (!has(jpeg, markerAt + 1, 2))
            return fail(Reason::JpegMarkersPastEnd);
        // The length counts its own two bytes but not the marker: an APP1 at markerAt 3 with
        // length 16 spans bytes 2..19, giving a Segment of length 18, and the next marker is
        // looked for at 20.
        const std::size_t length = be16(jpeg, markerAt + 1);
        if (length < 2 || !has(jpeg, markerAt + 1, length))
            return fail(Reason::JpegMarkersPastEnd);
        const Segment segment{marker, markerAt - 1, length + 2};
        if (!visit(segment))
            return {};
        at = markerAt + 1 + length;
    }
    return fail(Reason::JpegMarkersPastEnd);
}

bool isExif(std::span<const std::uint8_t> jpeg, const Segment& segment)
{
    // Checks that there is room for FF, marker, length and the six identifier bytes before
    // comparing, so the comparison stays inside the segment.
    return segment.marker == 0xE1 && segment.length >= 4 + sizeof kExifId &&
           std::memcmp(jpeg.data() + segment.start + 4, kExifId, sizeof kExifId) == 0;
}

bool isIcc(std::span<const std::uint8_t> jpeg, const Segment& segment)
{
    // sizeof kIccId is 12, so the identifier's terminating zero must match too.
    return segment.marker == 0xE2 && segment.length >= 4 + sizeof kIccId &&
           std::memcmp(jpeg.data() + segment.start + 4, kIccId, sizeof kIccId) == 0;
}

// Sets the orientation in one EXIF segment's TIFF block; true when found.
bool resetOrientationAt(std::uint8_t* tiff, std::size_t size)
{
    const std::span<const std::uint8_t> block(tiff, size);
    // Eight bytes hold the byte-order mark, the magic number and the offset of IFD0, which is
    // counted from the start of the TIFF block.
    if (size < 8)
        return false;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
        return false;
    auto read16 = [&](std::size_t at) {
        return little ? detail::le16(block, at) : be16(block, at);
    };
    auto read32 = [&](std::size_t at) {
        return little ? detail::le32(block, at) : detail::be32(block, at);
    };
    const std::size_t ifd = read32(4);
    if (!has(block, ifd, 2))
        return false;
    const std::size_t entries = read16(ifd);
    // Only IFD0 is searched; an entry that would run past the block ends the search unfound.
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = ifd + 2 + 12 * i;
        if (!has(block, entry, 12))
            return false;
        // 0x0112 is the Orientation tag.
        if (read16(entry) != 0x0112)
            continue;
        // SHORT, count 1: the value sits in the first two bytes of the field.
        if (read16(entry + 2) != 3)
            return false;
        // Writes the value 1 in the file's byte order: bytes 01 00 read little-endian and bytes 00
        // 01 read big-endian both give 1.
        tiff[entry + 8] = little ? 1 : 0;
        tiff[entry + 9] = little ? 0 : 1;
        return true;
    }
    return false;
}

// Owns the turbo handle and the buffer tjTransform allocates, releasing both on every return path.
struct TurboHandle {
    tjhandle handle = nullptr;
    unsigned char* output = nullptr;
    ~TurboHandle()
    {
        if (output)
            tjFree(output);
        if (handle)
            tjDestroy(handle);
    }
};

} // namespace

bool resetExifOrientation(std::vector<std::uint8_t>& jpeg)
{
    std::vector<Segment> exif;
    // Positions are gathered first and rewritten afterwards; the walk itself only reads the bytes.
    const Status walked = walkSegments(jpeg, [&](const Segment& segment) {
        if (isExif(jpeg, segment))
            exif.push_back(segment);
        return true;
    });
    bool found = false;
    for (const Segment& segment : exif) {
        // The TIFF block starts after FF, marker, length and the six identifier bytes, and runs to
        // the end of the segment.
        const std::size_t tiff = segment.start + 4 + sizeof kExifId;
        found |= resetOrientationAt(jpeg.data() + tiff, segment.start + segment.length - tiff);
    }
    (void)walked; // segments before any damage were still handled
    // True when any EXIF segment had an orientation entry of type SHORT.
    return found;
}

Result<LosslessTurn> turnJpegLosslessly(std::span<const std::uint8_t> jpeg, int angleDegrees)
{
    const int angle = normaliseAngle(angleDegrees);
    if (angle % 90 != 0)
        return fail(Reason::TurnNotMultipleOf90);
    if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
        return fail(Reason::NotAJpeg);

    TurboHandle turbo;
    turbo.handle = tjInitTransform();
    if (!turbo.handle)
        return fail(Reason::CannotStartJpegTurbo);
    int width = 0, height = 0, subsampling = 0, colourSpace = 0;
    if (tjDecompressHeader3(turbo.handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()),
                            &width, &height, &subsampling, &colourSpace) != 0)
        return fail(Reason::JpegCannotTurnLosslessly);

    LosslessTurn result;
    try {
        // A zero turn needs no transform: the bytes are copied and only the orientation is reset.
        if (angle == 0) {
            result.bytes.assign(jpeg.begin(), jpeg.end());
            resetExifOrientation(result.bytes);
            result.outcome = LosslessTurnOutcome::Turned;
            return result;
        }
    } catch (const std::bad_alloc&) {
        return fail(Reason::NoMemoryForJpeg);
    }

    // Edge blocks that are not whole MCUs cannot move exactly: a quarter turn
    // clockwise moves the bottom edge, one counter-clockwise the right edge,
    // a half turn both.
    if (subsampling < 0 || subsampling >= TJ_NUMSAMP)
        return fail(Reason::JpegSubsamplingUnsupported);
    // tjMCUWidth and tjMCUHeight give the MCU size for the subsampling. With 4:2:0 both are 16, so
    // a 100 x 64 picture has a partial right edge: it is refused at 180 and 270 but turned at 90.
    const bool partialRight = width % tjMCUWidth[subsampling] != 0;
    const bool partialBottom = height % tjMCUHeight[subsampling] != 0;
    if ((angle == 90 && partialBottom) || (angle == 270 && partialRight) ||
        (angle == 180 && (partialRight || partialBottom)))
        return result; // NotPerfect

    tjtransform transform{};
    transform.op = angle == 90 ? TJXOP_ROT90 : angle == 180 ? TJXOP_ROT180 : TJXOP_ROT270;
    // TJXOPT_PERFECT makes tjTransform fail rather than drop edge blocks it cannot move.
    transform.options = TJXOPT_PERFECT;
    unsigned long outputSize = 0;
    // With the output pointer null and flags 0, tjTransform allocates the output itself, and
    // TurboHandle frees it.
    if (tjTransform(turbo.handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), 1,
                    &turbo.output, &outputSize, &transform, 0) != 0)
        return fail(Reason::JpegCannotTurnLosslessly);
    try {
        result.bytes.assign(turbo.output, turbo.output + outputSize);
    } catch (const std::bad_alloc&) {
        return fail(Reason::NoMemoryToTurn);
    }
    // The pixels now carry the turn, so an orientation left over from the source would turn them a
    // second time in a reader that honours it.
    resetExifOrientation(result.bytes);
    result.outcome = LosslessTurnOutcome::Turned;
    return result;
}

Result<JpegMetadata> readJpegMetadata(std::span<const std::uint8_t> jpeg)
{
    JpegMetadata metadata;
    const Status walked = walkSegments(jpeg, [&](const Segment& segment) {
        // Keeps EXIF, ICC profile and comment (FE) segments whole, marker and length included, in
        // file order, so insertJpegMetadata can splice them back unchanged.
        if (isExif(jpeg, segment) || isIcc(jpeg, segment) || segment.marker == 0xFE)
            metadata.segments.emplace_back(jpeg.begin() + static_cast<long>(segment.start),
                                           jpeg.begin() +
                                               static_cast<long>(segment.start + segment.length));
        return true;
    });
    // Unlike resetExifOrientation, damage before the first scan fails the whole read.
    if (!walked)
        return fail(walked.error());
    return metadata;
}

Result<std::vector<std::uint8_t>> insertJpegMetadata(std::span<const std::uint8_t> encoded,
                                                     const JpegMetadata& metadata)
{
    // Insert after the start marker and, when present, the JFIF APP0 that
    // must come first.
    std::size_t insertAt = 2;
    // The visitor returns false at once, so only the first segment is looked at; it moves the
    // insertion point only when it is an APP0 right after the start marker.
    const Status walked = walkSegments(encoded, [&](const Segment& segment) {
        if (segment.marker == 0xE0 && segment.start == 2)
            insertAt = segment.start + segment.length;
        return false;
    });
    if (!walked)
        return fail(walked.error());
    std::vector<std::uint8_t> out;
    try {
        // The total is reserved up front, so the three inserts do not reallocate.
        std::size_t total = encoded.size();
        for (const auto& segment : metadata.segments)
            total += segment.size();
        out.reserve(total);
        out.insert(out.end(), encoded.begin(), encoded.begin() + static_cast<long>(insertAt));
        for (const auto& segment : metadata.segments)
            out.insert(out.end(), segment.begin(), segment.end());
        out.insert(out.end(), encoded.begin() + static_cast<long>(insertAt), encoded.end());
    } catch (const std::bad_alloc&) {
        return fail(Reason::NoMemoryForJpeg);
    }
    // Any orientation the copied EXIF blocks carry is set to 1, so readers show the encoded pixels
    // as they are.
    resetExifOrientation(out);
    return out;
}

} // namespace pf::imaging
