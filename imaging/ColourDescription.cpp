#include "imaging/ColourDescription.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include <lcms2.h>

namespace pf::imaging {

namespace {

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct CurveFreer {
    void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};
using CurveHandle = std::unique_ptr<cmsToneCurve, CurveFreer>;

// The ICC header's creation date (ICC.1:2010, 7.2.1: bytes 24..35), which
// Little CMS fills with the time of saving.
constexpr std::size_t kDateAt = 24;
constexpr std::size_t kDateBytes = 12;

// Light in units of the diffuse white of an sRGB picture. ITU-R BT.2408
// puts that white at 203 cd/m2 in an HDR picture, both for PQ and for HLG
// on its nominal 1000 cd/m2 display.
constexpr double kDiffuseWhite = 203;
constexpr double kHlgDisplayPeak = 1000;
constexpr double kHlgSystemGamma = 1.2;

// Light above the knee is rolled off towards the white, so highlights keep
// some of their shape instead of all turning white; below it nothing
// changes. Continuous in value and slope at the knee.
double rollOff(double light)
{
    constexpr double kKnee = 0.75;
    if (light <= kKnee)
        return light;
    return kKnee + (1 - kKnee) * (1 - std::exp(-(light - kKnee) / (1 - kKnee)));
}

// SMPTE ST 2084 (as ITU-R BT.2100 gives it): signal to cd/m2.
double pqToLight(double signal)
{
    constexpr double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128;
    constexpr double c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32, c3 = 2392.0 / 4096 * 32;
    const double power = std::pow(signal, 1 / m2);
    const double nits = 10000 * std::pow(std::max(power - c1, 0.0) / (c2 - c3 * power), 1 / m1);
    return rollOff(nits / kDiffuseWhite);
}

// ITU-R BT.2100 HLG: the inverse of its camera curve, then the display's
// gamma for the nominal peak, taken channel by channel (the standard applies
// it to the luminance; for a tone curve per channel this is the usual
// approximation).
double hlgToLight(double signal)
{
    constexpr double a = 0.17883277, b = 0.28466892, c = 0.55991073;
    const double scene =
        signal <= 0.5 ? signal * signal / 3 : (std::exp((signal - c) / a) + b) / 12;
    return rollOff(kHlgDisplayPeak * std::pow(scene, kHlgSystemGamma) / kDiffuseWhite);
}

CurveHandle makeCurve(const ColourDescription& description)
{
    switch (description.curve) {
    case ToneCurve::Srgb: {
        const cmsFloat64Number srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
        return CurveHandle(cmsBuildParametricToneCurve(nullptr, 4, srgb));
    }
    case ToneCurve::Power:
        return CurveHandle(cmsBuildGamma(nullptr, description.exponent));
    case ToneCurve::Pq:
    case ToneCurve::Hlg: {
        constexpr std::size_t kSamples = 4096;
        std::array<cmsFloat32Number, kSamples> light{};
        for (std::size_t i = 0; i < kSamples; ++i) {
            const double signal = static_cast<double>(i) / (kSamples - 1);
            light[i] = static_cast<cmsFloat32Number>(
                description.curve == ToneCurve::Pq ? pqToLight(signal) : hlgToLight(signal));
        }
        return CurveHandle(cmsBuildTabulatedToneCurveFloat(nullptr, kSamples, light.data()));
    }
    }
    return nullptr;
}

bool onDiagram(double x, double y)
{
    return x > 0 && y > 0 && x + y <= 1 && x < 1 && y < 1;
}

bool namesColours(const Chromaticities& c)
{
    if (!onDiagram(c.whiteX, c.whiteY) || !onDiagram(c.redX, c.redY) ||
        !onDiagram(c.greenX, c.greenY) || !onDiagram(c.blueX, c.blueY))
        return false;
    // Twice the area of the primaries' triangle: 0 when they lie on a line.
    const double area =
        (c.greenX - c.redX) * (c.blueY - c.redY) - (c.blueX - c.redX) * (c.greenY - c.redY);
    return std::abs(area) > 1e-6;
}

} // namespace

std::optional<std::vector<std::uint8_t>> profileFor(const ColourDescription& description)
{
    const Chromaticities& c = description.primaries;
    if (!namesColours(c) || (description.curve == ToneCurve::Power &&
                             !(description.exponent > 0.01 && description.exponent < 100)))
        return std::nullopt;
    const CurveHandle curve = makeCurve(description);
    if (!curve)
        return std::nullopt;
    const cmsCIExyY white = {c.whiteX, c.whiteY, 1.0};
    const cmsCIExyYTRIPLE primaries = {
        {c.redX, c.redY, 1.0}, {c.greenX, c.greenY, 1.0}, {c.blueX, c.blueY, 1.0}};
    cmsToneCurve* curves[3] = {curve.get(), curve.get(), curve.get()};
    const std::unique_ptr<void, ProfileCloser> profile(
        cmsCreateRGBProfile(&white, &primaries, curves));
    if (!profile)
        return std::nullopt;
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(profile.get(), nullptr, &size) || size < kDateAt + kDateBytes)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(size);
    if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size))
        return std::nullopt;
    bytes.resize(size);
    // Without the date, one description gives one set of bytes: the cache of
    // a build's transforms knows it again by them.
    std::memset(bytes.data() + kDateAt, 0, kDateBytes);
    return bytes;
}

namespace {

// ITU-T H.273, table 3: the curves shown as sRGB. The BT.709 curve (and its
// BT.601 and BT.2020 twins) describes a camera; browsers and viewers show
// pictures that carry it as sRGB, and so they are shown here.
bool srgbCurve(int transfer)
{
    return transfer == 1 || transfer == 2 || transfer == 6 || transfer == 13 || transfer == 14 ||
           transfer == 15;
}

// ITU-T H.273, table 2: BT.709 (sRGB's), and unspecified, taken as sRGB's
// as viewers take it.
bool srgbPrimaries(int primaries)
{
    return primaries == 1 || primaries == 2;
}

} // namespace

bool codedColoursAreSrgb(int primaries, int transfer)
{
    return srgbPrimaries(primaries) && srgbCurve(transfer);
}

std::optional<ColourDescription> describeCodedColours(int primaries, int transfer,
                                                      const Chromaticities& decodedPrimaries)
{
    if (codedColoursAreSrgb(primaries, transfer))
        return std::nullopt;
    // ITU-T H.273, tables 2 (colour primaries) and 3 (transfer
    // characteristics).
    ColourDescription description;
    switch (primaries) {
    case 1:
    case 2:
        description.primaries = kSrgbPrimaries;
        break;
    case 9: // BT.2020 and BT.2100
        description.primaries = {0.3127, 0.3290, 0.708, 0.292, 0.170, 0.797, 0.131, 0.046};
        break;
    case 11: // DCI-P3 (SMPTE RP 431-2), its white that of the cinema
        description.primaries = {0.314, 0.351, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060};
        break;
    case 12: // Display P3 (SMPTE EG 432-1): the P3 primaries with D65 white
        description.primaries = {0.3127, 0.3290, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060};
        break;
    default:
        if (!namesColours(decodedPrimaries))
            return std::nullopt;
        description.primaries = decodedPrimaries;
        break;
    }
    if (srgbCurve(transfer)) {
        description.curve = ToneCurve::Srgb;
        return description;
    }
    switch (transfer) {
    case 4: // BT.470 System M
        description.curve = ToneCurve::Power;
        description.exponent = 2.2;
        break;
    case 5: // BT.470 System B, G
        description.curve = ToneCurve::Power;
        description.exponent = 2.8;
        break;
    case 8: // linear light
        description.curve = ToneCurve::Power;
        description.exponent = 1;
        break;
    case 16:
        description.curve = ToneCurve::Pq;
        break;
    case 18:
        description.curve = ToneCurve::Hlg;
        break;
    default:
        return std::nullopt;
    }
    return description;
}

} // namespace pf::imaging
