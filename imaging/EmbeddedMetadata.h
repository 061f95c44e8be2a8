#pragma once
// What a picture file says about how it is to be shown, beside its pixels:
// the EXIF orientation and the embedded ICC colour profile. The one place
// that reads them from a file's bytes, for every format that can hold them:
// JPEG (APP1 EXIF, APP2 ICC chunks), PNG (eXIf, iCCP), WebP (EXIF, ICCP
// chunks) and HEIF (the colr box's ICC profile; its orientation is applied
// by the HEIF decoder itself, see HeifCodec.h). Pure: safe on any thread.

#include <cstdint>
#include <span>
#include <vector>

namespace pf::imaging {

struct EmbeddedMetadata {
    // The EXIF orientation (1..8); 1 when there is none or it is damaged.
    int orientation = 1;
    // True when the file embeds a colour profile; iccProfile then holds its
    // bytes as far as they could be gathered (they may still be unusable: a
    // chunk missing, a stream that does not inflate).
    bool hasIccProfile = false;
    std::vector<std::uint8_t> iccProfile;
};

// Reads the metadata from the headers in front of the pixel data. Never
// fails: damaged, missing or unknown metadata reads as none (orientation 1),
// a damaged profile as present but unusable. Reads only inside the bytes.
EmbeddedMetadata readEmbeddedMetadata(std::span<const std::uint8_t> file);

// The orientation alone, for a size probe: the profile is not gathered.
int readOrientation(std::span<const std::uint8_t> file);

} // namespace pf::imaging
