#pragma once
// ICC profiles made by the tests with Little CMS, as the bytes a file embeds,
// and a PNG's iCCP chunk to carry one. Each profile makes a conversion
// mistake easy to see.

#include <cstdint>
#include <vector>

namespace pf::testing {

using ProfileBytes = std::vector<std::uint8_t>;

// RGB matrix profiles with the sRGB tone curve and white point.
ProfileBytes srgbProfile();
// sRGB's primaries with red and green trading places: sRGB red (255, 0, 0)
// stored under it is sRGB green.
ProfileBytes swappedRedGreenProfile();
// Adobe RGB (1998): wider primaries, gamma 563/256.
ProfileBytes adobeRgbProfile();

// A grey profile with a linear tone curve: stored 128 is a lighter grey.
ProfileBytes linearGreyProfile();

// A CMYK profile whose inks mix as the naive formula (RGB = (1 - ink) x
// (1 - black)) would, with red and green trading places: full magenta ink
// gives cyan (0, 255, 255) through it, magenta without it.
ProfileBytes swappedCmykProfile();

// An RGB display profile that converts through a table of colours (a CLUT
// in its AToB0 tag, as a measured monitor's may) rather than a matrix: sRGB
// with red and green trading places.
ProfileBytes swappedTableRgbProfile();

// A device link (CMYK ink limiting): a valid profile that describes no
// picture's colours.
ProfileBytes deviceLinkProfile();

// A copy of png with an iCCP chunk holding the profile, right after IHDR.
std::vector<std::uint8_t> withIccpChunk(const std::vector<std::uint8_t>& png,
                                        const ProfileBytes& profile);

} // namespace pf::testing
