#pragma once
// Walking a JPEG's marker segments from the start marker to the first scan
// (ITU T.81, annex B): the one walker behind the size probe, the metadata
// readers and the metadata writers, so that each of them sees the segments
// the decoder sees.
//
// libjpeg reads markers more leniently than the standard writes them
// (jdmarker.c, next_marker), and a file it decodes must not lose its EXIF
// orientation or its profile to a stricter reading here:
// - bytes other than FF in front of a marker are skipped as garbage, and so
//   is a stuffed zero (FF 00), which is no marker;
// - any number of fill bytes (FF) may stand in front of a marker;
// - a length field below 2 skips nothing but itself.
//
//   FF D8  FF E0 len ...  00  FF FF E1 len "Exif" ...  FF DA len ...
//   start  segment        |   fill  segment            first scan: the walk ends
//                         garbage, skipped

#include "common/Reasons.h"
#include "common/Result.h"
#include "imaging/Orientation.h"
#include "imaging/detail/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace pf::imaging::detail {

struct JpegSegment {
    std::uint8_t marker = 0;
    std::size_t start = 0; // offset of the FF right in front of the marker
    // The bytes the segment takes: marker, length field and payload; at
    // least 4, as a length field below 2 covers only itself.
    std::size_t length = 0;

    // The bytes after the marker and its 2 length bytes.
    std::span<const std::uint8_t> payload(std::span<const std::uint8_t> jpeg) const
    {
        return jpeg.subspan(start + 4, length - 4);
    }
};

// How a walk ended.
enum class JpegWalkEnd {
    Scan,       // at the first scan header: last is its marker
    EndOfImage, // at an end-of-image marker in front of any scan
    Stopped,    // visit asked to stop after last
    Cut,        // the bytes end inside last, whose length runs past them
    Truncated,  // the bytes end in front of a marker or inside a length field
    NotAJpeg,   // the bytes do not begin with the start marker
};

struct JpegWalk {
    JpegWalkEnd end = JpegWalkEnd::NotAJpeg;
    JpegSegment last;

    // The walk as a status: fails when the bytes are not a JPEG or end in
    // front of the first scan.
    Status status() const
    {
        if (end == JpegWalkEnd::NotAJpeg)
            return fail(Reason::NotAJpeg);
        if (end == JpegWalkEnd::Cut || end == JpegWalkEnd::Truncated)
            return fail(Reason::JpegMarkersPastEnd);
        return {};
    }
};

// The offset of the next marker's code at or after from, as libjpeg finds
// it: garbage, stuffed zeros and fill bytes skipped. Nothing when the bytes
// end first.
std::optional<std::size_t> findJpegMarker(std::span<const std::uint8_t> jpeg, std::size_t from);

// Markers that stand alone, without a length field: TEM, the restart
// markers, and a repeated start marker, which libjpeg refuses but which
// holds nothing to skip.
inline bool jpegMarkerHasNoLength(std::uint8_t marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

// Calls visit(segment) for each whole segment with a length field in front
// of the first scan (or the end marker); visit returns false to stop early.
// The returned walk says how it ended; the segments before any damage have
// been visited by then.
template <typename Visit>
JpegWalk walkJpegSegments(std::span<const std::uint8_t> jpeg, Visit&& visit)
{
    if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
        return {};
    std::size_t at = 2;
    for (;;) {
        const std::optional<std::size_t> code = findJpegMarker(jpeg, at);
        if (!code)
            return {JpegWalkEnd::Truncated, {}};
        JpegSegment segment{jpeg[*code], *code - 1, 2};
        if (segment.marker == 0xDA)
            return {JpegWalkEnd::Scan, segment};
        if (segment.marker == 0xD9)
            return {JpegWalkEnd::EndOfImage, segment};
        if (jpegMarkerHasNoLength(segment.marker)) {
            at = *code + 1;
            continue;
        }
        if (!has(jpeg, *code + 1, 2))
            return {JpegWalkEnd::Truncated, segment};
        const std::size_t declared = be16(jpeg, *code + 1);
        segment.length = 2 + (declared < 2 ? 2 : declared);
        if (!has(jpeg, segment.start, segment.length))
            return {JpegWalkEnd::Cut, segment};
        if (!visit(segment))
            return {JpegWalkEnd::Stopped, segment};
        at = segment.start + segment.length;
    }
}

// "ICC_PROFILE\0" opens an APP2 segment holding a chunk of an ICC profile
// (ICC.1, annex B.4), followed by the chunk's number (from 1) and the count.
inline constexpr char kIccId[] = "ICC_PROFILE";

inline bool isExifSegment(std::span<const std::uint8_t> jpeg, const JpegSegment& segment)
{
    return segment.marker == 0xE1 && segment.length >= 4 + sizeof kExifId &&
           std::memcmp(jpeg.data() + segment.start + 4, kExifId, sizeof kExifId) == 0;
}

inline bool isIccSegment(std::span<const std::uint8_t> jpeg, const JpegSegment& segment)
{
    return segment.marker == 0xE2 && segment.length >= 4 + sizeof kIccId &&
           std::memcmp(jpeg.data() + segment.start + 4, kIccId, sizeof kIccId) == 0;
}

} // namespace pf::imaging::detail
