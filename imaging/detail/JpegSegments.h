#pragma once
// Walking a JPEG's marker segments from the start marker to the first scan
// (ITU T.81, annex B): the one walker every reader of JPEG metadata uses.

#include "common/Reasons.h"
#include "common/Result.h"
#include "imaging/detail/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace pf::imaging::detail {

struct JpegSegment {
    std::uint8_t marker = 0;
    std::size_t start = 0;  // offset of the FF
    std::size_t length = 0; // whole segment, marker included

    // The bytes after the marker and its 2 length bytes.
    std::span<const std::uint8_t> payload(std::span<const std::uint8_t> jpeg) const
    {
        return jpeg.subspan(start + 4, length - 4);
    }
};

// Calls visit(segment) for each segment with a length in front of the first
// scan (or the end marker); visit returns false to stop early. Fails when the
// bytes are not a JPEG or a segment runs past their end; the segments before
// the damage have been visited by then.
template <typename Visit> Status walkJpegSegments(std::span<const std::uint8_t> jpeg, Visit&& visit)
{
    if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
        return fail(Reason::NotAJpeg);
    std::size_t at = 2;
    while (at < jpeg.size()) {
        if (jpeg[at] != 0xFF)
            return fail(Reason::JpegMarkersDamaged);
        std::size_t markerAt = at;
        while (markerAt < jpeg.size() && jpeg[markerAt] == 0xFF)
            ++markerAt; // fill bytes
        if (markerAt >= jpeg.size())
            return fail(Reason::JpegMarkersPastEnd);
        const std::uint8_t marker = jpeg[markerAt];
        if (marker == 0xDA || marker == 0xD9)
            return {};
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at = markerAt + 1;
            continue;
        }
        if (!has(jpeg, markerAt + 1, 2))
            return fail(Reason::JpegMarkersPastEnd);
        const std::size_t length = be16(jpeg, markerAt + 1);
        if (length < 2 || !has(jpeg, markerAt + 1, length))
            return fail(Reason::JpegMarkersPastEnd);
        const JpegSegment segment{marker, markerAt - 1, length + 2};
        if (!visit(segment))
            return {};
        at = markerAt + 1 + length;
    }
    return fail(Reason::JpegMarkersPastEnd);
}

// "Exif\0\0" opens an APP1 segment holding EXIF (Exif 2.32, section 4.5.4).
inline constexpr std::uint8_t kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};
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
