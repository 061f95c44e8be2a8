// The colour profile reader on outside bytes: the bytes as the ICC profile of
// an RGB picture and of a CMYK JPEG's inks. Little CMS parses them; our code
// checks the profile's kind, builds the conversion (the matrix tables
// included) and runs it.

#include "imaging/ColourProfile.h"
#include "imaging/SrgbTransform.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length)
{
    const std::span<const std::uint8_t> bytes(data, length);
    pf::imaging::Image picture(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            picture.setPixel(x, y,
                             {static_cast<std::uint8_t>(x * 17), static_cast<std::uint8_t>(y * 17),
                              static_cast<std::uint8_t>((x ^ y) * 17)});
    const pf::imaging::Image before = picture.clone();
    // An unusable profile leaves the pixels as they were.
    if (!pf::imaging::convertToSrgb(bytes, picture) && !picture.samePixels(before))
        std::abort();
    for (const auto layout :
         {pf::imaging::PixelLayout::Cmyk, pf::imaging::PixelLayout::CmykInverted}) {
        if (pf::Result<pf::imaging::SrgbTransform> inks =
                pf::imaging::SrgbTransform::make(bytes, layout)) {
            const std::uint8_t ink[8] = {0, 64, 128, 255, 255, 128, 64, 0};
            std::uint8_t rgb[6];
            inks->convert(ink, rgb, 2);
        }
    }
    return 0;
}
