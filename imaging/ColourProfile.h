#pragma once
// Bringing a picture's colours to sRGB through the ICC colour profile its file
// embeds, as viewers and browsers show it. A picture without a profile is
// taken as sRGB and never comes here.
//
// Decoding calls these right after the pixels are decoded (at the reduced
// scale of a shrink on load) and before anything scales them. A reader of
// another format that finds a profile of its own hands its bytes to
// convertToSrgb in the same way.

#include "common/Result.h"
#include "imaging/ColourTransforms.h"
#include "imaging/Image.h"
#include "imaging/InkConversion.h"

#include <cstdint>
#include <span>
#include <string>

namespace pf::imaging {

// Converts image, whose values mean the colours profile (the bytes of an
// ICC profile) describes, to sRGB in place. An sRGB profile leaves the
// pixels as they are. Fails with a short reason, the pixels unchanged (taken
// as sRGB), when the profile cannot be used: empty or damaged bytes, a
// profile that is not for pictures, or one for another colour space (CMYK).
// transforms: the cache of a build (see ColourTransforms.h); nullptr makes
// the transform for this call alone. Safe on any thread.
Status convertToSrgb(std::span<const std::uint8_t> profile, Image& image,
                     ColourTransforms* transforms = nullptr);

// The ink conversion of a CMYK JPEG through its CMYK profile, for
// decodeJpeg. Without a usable profile it declines (begin returns false) and
// the decoder's arithmetic converts, as for a file without a profile; then
// unusable() gives the reason.
class ProfileInks final : public InkConversion {
public:
    // profile must outlive the decode.
    ProfileInks(std::span<const std::uint8_t> profile, ColourTransforms* transforms)
        : m_profile(profile), m_transforms(transforms)
    {
    }

    bool begin(bool inverted) override;
    void convertRow(const std::uint8_t* ink, std::uint8_t* rgb, int width) const override;

    // True once begin ran: the file holds CMYK.
    bool began() const { return m_began; }
    // Why the profile could not be used; empty when it was (or begin never
    // ran).
    const std::string& unusable() const { return m_unusable; }

private:
    std::span<const std::uint8_t> m_profile;
    ColourTransforms* m_transforms;
    SharedSrgbTransform m_transform;
    bool m_began = false;
    std::string m_unusable;
};

} // namespace pf::imaging
