#pragma once
// What a picture file says about how it is to be shown, beside its pixels:
// the EXIF orientation and the embedded ICC colour profile, read from a
// file's bytes for every format that can hold them. Each format's row in
// the format table (FormatTable.h) reads its own: JPEG's APP1 EXIF and APP2
// ICC chunks, PNG's eXIf and iCCP, WebP's EXIF and ICCP chunks, HEIF's colr
// box (its orientation is applied by the HEIF decoder itself, see
// heif/HeifCodec.h). Colours described without an ICC profile (PNG's cICP,
// gAMA and cHRM, HEIF's nclx box) come as a profile made for them (see
// ColourDescription.h). Pure: safe on any thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pf::imaging {

struct EmbeddedMetadata {
    // The EXIF orientation (1..8); 1 when there is none or it is damaged.
    int orientation = 1;
    // True when the file embeds a colour profile (or one stands in for its
    // colour description); iccProfile then holds its bytes as far as they
    // could be gathered (they may still be unusable: a chunk missing, a
    // stream that does not inflate).
    bool hasIccProfile = false;
    std::vector<std::uint8_t> iccProfile;
};

// Reads the metadata from the headers in front of the pixel data. Never
// fails: damaged, missing or unknown metadata reads as none (orientation 1),
// a damaged profile as present but unusable. Reads only inside the bytes.
EmbeddedMetadata readEmbeddedMetadata(std::span<const std::uint8_t> file);

// The orientation alone, for a size probe: the profile is not gathered.
int readOrientation(std::span<const std::uint8_t> file);

// For the readers of each format: whether the profile is gathered beside
// the orientation.
enum class ProfileWanted { No, Yes };

// Profiles of real devices take a few kilobytes, LUT-based ones up to a few
// hundred; a reader gathers none beyond this, which is no profile worth
// reading.
inline constexpr std::size_t kMaxProfileBytes = std::size_t{4} << 20;

} // namespace pf::imaging
