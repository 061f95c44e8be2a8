// The metadata readers on outside bytes: the EXIF orientation and the colour
// profile of every format that holds them, and the EXIF reader on the bytes
// as a bare TIFF block (as it meets the inside of an APP1 segment).

#include "imaging/EmbeddedMetadata.h"
#include "imaging/Orientation.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length)
{
    const std::span<const std::uint8_t> bytes(data, length);
    const pf::imaging::EmbeddedMetadata metadata = pf::imaging::readEmbeddedMetadata(bytes);
    const int orientation = pf::imaging::readOrientation(bytes);
    // The probe's short way and the full reader must agree, and both keep
    // the orientation inside 1..8.
    if (orientation != metadata.orientation || orientation < 1 || orientation > 8)
        std::abort();
    if (!metadata.hasIccProfile && !metadata.iccProfile.empty())
        std::abort();
    const int bare = pf::imaging::orientationFromExif(bytes);
    if (bare < 1 || bare > 8)
        std::abort();
    return 0;
}
