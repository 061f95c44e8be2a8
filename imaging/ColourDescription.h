#pragma once
// Colours a file describes by primaries and a tone curve instead of an ICC
// profile: PNG's gAMA and cHRM chunks, and the coded colours (ITU-T H.273
// numbers) of a HEIF or AVIF nclx colour box. Little CMS makes an ICC
// profile of the description, which then converts to sRGB exactly as an
// embedded profile does (ColourProfile.h): the same transforms, the same
// cache of a build.

#include <cstdint>
#include <optional>
#include <vector>

namespace pf::imaging {

// CIE 1931 xy chromaticities of the white point and the three primaries.
struct Chromaticities {
    double whiteX = 0, whiteY = 0;
    double redX = 0, redY = 0;
    double greenX = 0, greenY = 0;
    double blueX = 0, blueY = 0;
};

// sRGB's (and BT.709's): D65 white.
inline constexpr Chromaticities kSrgbPrimaries = {0.3127, 0.3290, 0.64, 0.33,
                                                  0.30,   0.60,   0.15, 0.06};

// How a stored value (0..1) becomes light.
enum class ToneCurve {
    Srgb,  // IEC 61966-2-1
    Power, // light = value ^ exponent
    // High dynamic range (ITU-R BT.2100): light above the diffuse white of
    // an sRGB picture is brought down to it, see ColourDescription.cpp.
    Pq,
    Hlg,
};

struct ColourDescription {
    Chromaticities primaries = kSrgbPrimaries;
    ToneCurve curve = ToneCurve::Srgb;
    double exponent = 1; // for ToneCurve::Power
};

// The bytes of an ICC profile for pixels described so, the same bytes for the
// same description; nothing when the description names no colours (a
// primary or the white point off the chromaticity diagram, primaries on one
// line, an exponent of 0). Safe on any thread.
std::optional<std::vector<std::uint8_t>> profileFor(const ColourDescription& description);

// Whether H.273 codes name colours taken as sRGB: BT.709 or unspecified
// primaries with the sRGB curve, the BT.709 curve (which viewers show as
// sRGB) or an unspecified one.
bool codedColoursAreSrgb(int primaries, int transfer);

// The colours of a HEIF or AVIF nclx box or a PNG cICP chunk, given by their
// ITU-T H.273 colour primaries and transfer characteristics: nothing for
// colours taken as sRGB already (codedColoursAreSrgb) and for codes without
// a meaning here. decodedPrimaries: the chromaticities a reader
// already decoded from the code, used for codes this table does not hold.
std::optional<ColourDescription> describeCodedColours(int primaries, int transfer,
                                                      const Chromaticities& decodedPrimaries = {});

} // namespace pf::imaging
