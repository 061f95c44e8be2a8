/*
 * Fills EmbeddedMetadata from the segments that a JPEG walk reaches before the first scan: the
 * orientation from the first EXIF segment and, when asked for, the ICC profile rebuilt from its
 * numbered chunks. During the walk, chunks are stored by number; they are joined in number order
 * only if no chunk conflicted and every slot is filled.
 */
#include "imaging/jpeg/JpegEmbeddedMetadata.h"

#include "imaging/Orientation.h"
#include "imaging/jpeg/JpegSegments.h"

#include <vector>

namespace pf::imaging {

void readJpegEmbeddedMetadata(std::span<const std::uint8_t> file, EmbeddedMetadata& metadata,
                              ProfileWanted profile)
{
    using Bytes = std::span<const std::uint8_t>;
    bool exifSeen = false;
    // ICC chunks by number (1..count); a profile is whole when every number
    // up to the count came exactly once with the same count.
    std::vector<Bytes> chunks;
    bool chunksConsistent = true;
    (void)detail::walkJpegSegments(file, [&](const detail::JpegSegment& segment) {
        if (!exifSeen && detail::isExifSegment(file, segment)) {
            exifSeen = true;
            metadata.orientation =
                orientationFromExif(segment.payload(file).subspan(sizeof kExifId));
        } else if (profile == ProfileWanted::Yes && detail::isIccSegment(file, segment)) {
            metadata.hasIccProfile = true;
            const Bytes payload = segment.payload(file);
            constexpr std::size_t kHeader = sizeof detail::kIccId + 2;
            if (payload.size() < kHeader) {
                chunksConsistent = false;
                return true;
            }
            const std::size_t number = payload[sizeof detail::kIccId];
            const std::size_t count = payload[sizeof detail::kIccId + 1];
            // The first chunk's count sizes the table. A later chunk with another count, a number
            // outside 1..count, a repeat or no data marks the profile unusable. Example: count 3
            // with numbers 1, 2, 2 fails at the second 2.
            if (chunks.empty() && count > 0)
                chunks.resize(count);
            if (number == 0 || number > count || count != chunks.size() ||
                !chunks[number - 1].empty() || payload.size() == kHeader)
                chunksConsistent = false;
            else
                chunks[number - 1] = payload.subspan(kHeader);
        }
        return true;
    });
    // hasIccProfile stays set even when the chunks cannot be joined, so the profile reads as
    // present but empty.
    if (!metadata.hasIccProfile || !chunksConsistent)
        return;
    std::size_t total = 0;
    for (const Bytes& chunk : chunks) {
        if (chunk.empty())
            return; // a chunk is missing
        total += chunk.size();
    }
    metadata.iccProfile.reserve(total);
    for (const Bytes& chunk : chunks)
        metadata.iccProfile.insert(metadata.iccProfile.end(), chunk.begin(), chunk.end());
}

} // namespace pf::imaging
