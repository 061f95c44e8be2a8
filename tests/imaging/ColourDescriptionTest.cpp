// Colours described without an ICC profile decode to sRGB as browsers show
// them: PNG's gAMA and cHRM (and cICP), and the nclx colour box of HEIF and
// AVIF files; descriptions that amount to sRGB keep the stored values, and
// an embedded profile outranks gAMA and cHRM.

#include "imaging/ColourDescription.h"
#include "imaging/Decode.h"
#include "tests/imaging/Fixtures.h"
#include "tests/support/TaggedPictures.h"
#include "tests/support/TestProfiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <lcms2.h>

namespace pf::imaging {
namespace {

using testing::Bytes;

Bytes bigEndian(std::initializer_list<std::uint32_t> values)
{
    Bytes out;
    for (std::uint32_t value : values)
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<std::uint8_t>(value >> shift));
    return out;
}

Bytes gamma(const Bytes& png, std::uint32_t value)
{
    return pf::testing::withPngChunk(png, "gAMA", bigEndian({value}));
}

// cHRM in PNG's units of 1/100000: white, red, green, blue.
Bytes chromaticities(const Bytes& png, std::initializer_list<std::uint32_t> values)
{
    return pf::testing::withPngChunk(png, "cHRM", bigEndian(values));
}

constexpr std::uint32_t kLinear = 100000, kSrgbGamma = 45455;
// sRGB's primaries with red and green trading places: stored red is green.
const std::initializer_list<std::uint32_t> kSwapped = {31270, 32900, 30000, 60000,
                                                       64000, 33000, 15000, 6000};
const std::initializer_list<std::uint32_t> kSrgb = {31270, 32900, 64000, 33000,
                                                    30000, 60000, 15000, 6000};

// sRGB's encoding of linear light (IEC 61966-2-1), in levels.
int srgbLevel(double light)
{
    const double encoded =
        light <= 0.0031308 ? 12.92 * light : 1.055 * std::pow(light, 1 / 2.4) - 0.055;
    return static_cast<int>(std::lround(encoded * 255));
}

// A red pixel beside a mid grey: red shows where the primaries went, the
// grey which curve was applied.
TEST(ColourDescription, PngGammaAndChromaticitiesConvertAsBrowsersShowThem)
{
    Image picture(2, 1);
    picture.setPixel(0, 0, {255, 0, 0});
    picture.setPixel(1, 0, {128, 128, 128});
    const Bytes png = testing::makePng(picture);
    const int linearGrey = srgbLevel(128.0 / 255);                    // 188
    const int grey18 = srgbLevel(std::pow(128.0 / 255, 1 / 0.55556)); // gAMA 1/1.8: 147
    const Rgb red{255, 0, 0}, green{0, 255, 0};
    struct Case {
        const char* name;
        Bytes file;
        Rgb first;
        int grey;
    };
    const Case cases[] = {
        {"gAMA 1.0 alone: linear light, sRGB's primaries", gamma(png, kLinear), red, linearGrey},
        {"gAMA 1.0 with cHRM: the primaries too", chromaticities(gamma(png, kLinear), kSwapped),
         green, linearGrey},
        {"gAMA 1/1.8 alone", gamma(png, 55556), red, grey18},
        {"sRGB chunk beside gAMA 1.0: sRGB",
         pf::testing::withPngChunk(gamma(png, kLinear), "sRGB", {0}), red, 128},
        {"gAMA 1/2.2 alone: sRGB", gamma(png, kSrgbGamma), red, 128},
        {"gAMA 1/2.2 with sRGB's cHRM: sRGB", chromaticities(gamma(png, kSrgbGamma), kSrgb), red,
         128},
        {"gAMA 1/2.2 with other primaries: those primaries",
         chromaticities(gamma(png, kSrgbGamma), kSwapped), green, -1},
        {"cHRM without gAMA names no curve: sRGB", chromaticities(png, kSwapped), red, 128},
        {"iCCP beside gAMA 1.0: the profile",
         pf::testing::withIccpChunk(gamma(png, kLinear), pf::testing::swappedRedGreenProfile()),
         green, 128},
        {"cICP BT.709 primaries, linear curve",
         pf::testing::withPngChunk(png, "cICP", {1, 8, 0, 1}), red, linearGrey},
        {"cICP outranks iCCP",
         pf::testing::withPngChunk(
             pf::testing::withIccpChunk(png, pf::testing::swappedRedGreenProfile()), "cICP",
             {1, 13, 0, 1}),
         red, 128},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        DecodeNotes notes;
        Result<Image> decoded = decodeImage(test.file, {}, nullptr, &notes);
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(notes.unusableProfile, "");
        const Rgb first = decoded->pixel(0, 0);
        EXPECT_NEAR(first.r, test.first.r, 2);
        EXPECT_NEAR(first.g, test.first.g, 2);
        EXPECT_NEAR(first.b, test.first.b, 2);
        const Rgb grey = decoded->pixel(1, 0);
        if (test.grey >= 0) {
            EXPECT_NEAR(grey.r, test.grey, 1);
            EXPECT_EQ(grey.r, grey.g);
            EXPECT_EQ(grey.g, grey.b);
        }
    }
}

// The stored values of an RGB picture converted by Little CMS from a profile
// of the primaries given, with the sRGB curve: the reference.
Image referenceFrom(const Image& stored, const Chromaticities& c)
{
    const cmsCIExyY white = {c.whiteX, c.whiteY, 1};
    const cmsCIExyYTRIPLE primaries = {
        {c.redX, c.redY, 1}, {c.greenX, c.greenY, 1}, {c.blueX, c.blueY, 1}};
    const cmsFloat64Number srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgb);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE from = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsHPROFILE to = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform =
        cmsCreateTransform(from, TYPE_RGB_8, to, TYPE_RGB_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    Image reference = stored.clone();
    cmsDoTransform(transform, stored.data(), reference.data(),
                   static_cast<cmsUInt32Number>(stored.width() * stored.height()));
    cmsDeleteTransform(transform);
    cmsCloseProfile(from);
    cmsCloseProfile(to);
    cmsFreeToneCurve(curve);
    return reference;
}

// AVIF files from libheif's own writer carry the colour box; a HEIC gets
// one spliced in (libheif writes the codes only into the HEVC stream, where
// it does not read them back), as phones write it.
TEST(ColourDescription, HeifColourBoxesConvertToSrgb)
{
    const Image stored = testing::gradient(32, 16);
    const Chromaticities displayP3 = {0.3127, 0.3290, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060};
    const Chromaticities bt2020 = {0.3127, 0.3290, 0.708, 0.292, 0.170, 0.797, 0.131, 0.046};
    struct Case {
        const char* name;
        int primaries, transfer;
        const Chromaticities* converted; // nullptr: the stored values stay
    };
    const Case cases[] = {
        {"Display P3, sRGB curve", 12, 13, &displayP3},
        {"BT.2020, BT.709 curve (shown as sRGB)", 9, 1, &bt2020},
        {"BT.709, sRGB curve: sRGB", 1, 13, nullptr},
        {"BT.709, BT.709 curve: sRGB", 1, 1, nullptr},
        {"unspecified: sRGB", 2, 2, nullptr},
    };
    const Bytes heic = testing::makeHeif(stored, {.avif = false});
    ASSERT_FALSE(heic.empty()) << "libheif cannot encode HEIC";
    for (const bool avif : {true, false}) {
        for (const Case& test : cases) {
            SCOPED_TRACE(std::string(avif ? "AVIF: " : "HEIC: ") + test.name);
            const Bytes file = avif ? testing::makeHeif(stored, {.avif = true,
                                                                 .primaries = test.primaries,
                                                                 .transfer = test.transfer})
                                    : testing::withNclxBox(heic, test.primaries, test.transfer);
            ASSERT_FALSE(file.empty()) << "libheif cannot encode this";
            Result<Image> decoded = decodeImage(file);
            ASSERT_TRUE(decoded) << decoded.error();
            if (!test.converted) {
                EXPECT_TRUE(decoded->samePixels(stored));
                continue;
            }
            EXPECT_LE(testing::maxDifference(*decoded, referenceFrom(stored, *test.converted)), 2);
            // Saturated colours move: not a conversion that leaves them.
            EXPECT_GE(testing::maxDifference(*decoded, stored), 10);
        }
    }
}

// High dynamic range: the diffuse white of BT.2408 (203 cd/m2: PQ signal
// 0.58, HLG signal 0.75) and everything brighter is rolled off below sRGB
// white, so a grey at that white shows light, not the dim grey its stored
// value would be, and black stays black.
TEST(ColourDescription, HdrCurvesBringTheirDiffuseWhiteNearSrgbWhite)
{
    Image picture(3, 1);
    picture.setPixel(0, 0, {0, 0, 0});
    picture.setPixel(1, 0, {148, 148, 148}); // PQ 0.58
    picture.setPixel(2, 0, {191, 191, 191}); // HLG 0.75
    struct Case {
        const char* name;
        int transfer;
        int x;
    };
    for (const Case& test : {Case{"PQ", 16, 1}, Case{"HLG", 18, 2}}) {
        SCOPED_TRACE(test.name);
        const Bytes file =
            testing::makeHeif(picture, {.avif = true, .primaries = 1, .transfer = test.transfer});
        ASSERT_FALSE(file.empty()) << "libheif cannot encode this";
        Result<Image> decoded = decodeImage(file);
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(decoded->pixel(0, 0), (Rgb{0, 0, 0}));
        const Rgb white = decoded->pixel(test.x, 0);
        EXPECT_NEAR(white.r, 244, 3); // the roll-off's 0.91 of sRGB white's light
        EXPECT_EQ(white.r, white.g);
    }
}

} // namespace
} // namespace pf::imaging
