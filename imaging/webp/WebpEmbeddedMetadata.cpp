#include "imaging/webp/WebpEmbeddedMetadata.h"

#include "imaging/Orientation.h"
#include "imaging/detail/Bytes.h"

#include <cstring>

namespace pf::imaging {

void readWebpEmbeddedMetadata(std::span<const std::uint8_t> file, EmbeddedMetadata& metadata,
                              ProfileWanted profile)
{
    using detail::has;
    // A WebP file is a RIFF container: "RIFF", size, "WEBP", then chunks of a
    // four-letter name, a little-endian size and the data, padded to an even
    // length.
    std::size_t at = 12;
    while (has(file, at, 8)) {
        const detail::Bytes name = file.subspan(at, 4);
        const std::size_t size = detail::le32(file, at + 4);
        if (!has(file, at + 8, size))
            return;
        const detail::Bytes data = file.subspan(at + 8, size);
        if (std::memcmp(name.data(), "EXIF", 4) == 0) {
            metadata.orientation = orientationFromExifBlock(data);
        } else if (profile == ProfileWanted::Yes && std::memcmp(name.data(), "ICCP", 4) == 0 &&
                   !metadata.hasIccProfile) {
            metadata.hasIccProfile = true;
            if (data.size() <= kMaxProfileBytes)
                metadata.iccProfile.assign(data.begin(), data.end());
        }
        at += 8 + size + (size & 1);
    }
}

} // namespace pf::imaging
