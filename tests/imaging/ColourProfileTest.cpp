// Pictures with embedded ICC profiles decode to sRGB: the profile's colours
// are converted (JPEG APP2, PNG iCCP, CMYK inks), pictures without one or
// with an sRGB one keep their stored values exactly, and an unusable profile
// leaves the values as stored and says why.

#include "imaging/ColourProfile.h"
#include "common/Reasons.h"
#include "imaging/ColourTransforms.h"
#include "imaging/Decode.h"
#include "imaging/SrgbTransform.h"
#include "imaging/jpeg/JpegCodec.h"
#include "imaging/png/PngCodec.h"
#include "tests/imaging/Fixtures.h"
#include "tests/support/TaggedPictures.h"
#include "tests/support/TestProfiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <lcms2.h>

namespace pf::imaging {
namespace {

using testing::Bytes;

// A flat CMYK JPEG of full magenta ink, stored as the marker asks.
Bytes magentaInkJpeg(bool adobe)
{
    Bytes samples;
    for (int i = 0; i < 16 * 16; ++i) {
        for (std::uint8_t ink : {0, 255, 0, 0})
            samples.push_back(adobe ? static_cast<std::uint8_t>(255 - ink) : ink);
    }
    return testing::makeJpeg(16, 16, samples, {.components = 4, .adobeMarker = adobe});
}

// The stored values, with no colour handling at all.
Image storedPixels(const Bytes& file, SizeHint hint = {})
{
    Result<Image> stored = looksLikeJpeg(file) ? decodeJpeg(file, hint) : decodePng(file);
    EXPECT_TRUE(stored) << stored.error();
    return stored ? std::move(stored).value() : Image();
}

// The file decodes to its stored values, and the decoder names an unusable
// profile with reason ("" when there is none to name).
void expectStoredValues(const Bytes& file, const std::string& reason)
{
    DecodeNotes notes;
    Result<Image> decoded = decodeImage(file, {}, nullptr, &notes);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_TRUE(decoded->samePixels(storedPixels(file)));
    EXPECT_EQ(notes.unusableProfile, reason);
}

int distance(Rgb a, Rgb b)
{
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

TEST(ColourProfile, EmbeddedProfilesConvertToSrgb)
{
    const Bytes redJpeg = testing::makeJpeg(testing::filled(16, 16, {255, 0, 0}), {.quality = 100});
    const Bytes redPng = testing::makePng(testing::filled(16, 16, {255, 0, 0}));
    const Bytes greyJpeg =
        testing::makeJpeg(16, 16, Bytes(16 * 16, 128), {.components = 1, .quality = 100});
    const auto swapped = pf::testing::swappedRedGreenProfile();
    struct Case {
        const char* name;
        Bytes file;
        Rgb shown;
        int tolerance;
    };
    const Case cases[] = {
        {"JPEG: red under the red-green swap is green",
         pf::testing::withIccProfile(redJpeg, swapped),
         {0, 255, 0},
         4},
        {"JPEG: the profile split over several APP2 chunks",
         pf::testing::withIccProfile(redJpeg, swapped, 100),
         {0, 255, 0},
         4},
        {"PNG: red under the red-green swap in iCCP is green",
         pf::testing::withIccpChunk(redPng, swapped),
         {0, 255, 0},
         1},
        {"grey JPEG: stored 128 on a linear tone curve is sRGB 188",
         pf::testing::withIccProfile(greyJpeg, pf::testing::linearGreyProfile()),
         {188, 188, 188},
         2},
        // Through the naive formula full magenta ink is magenta; the profile
        // swaps red and green, so cyan shows that the inks went through it,
        // and the right inversion of each kind of file.
        {"Adobe CMYK JPEG (inverted inks) through its CMYK profile",
         pf::testing::withIccProfile(magentaInkJpeg(true), pf::testing::swappedCmykProfile()),
         {0, 255, 255},
         8},
        {"plain CMYK JPEG through its CMYK profile",
         pf::testing::withIccProfile(magentaInkJpeg(false), pf::testing::swappedCmykProfile()),
         {0, 255, 255},
         8},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        DecodeNotes notes;
        Result<Image> decoded = decodeImage(test.file, {}, nullptr, &notes);
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(notes.unusableProfile, "");
        const Rgb centre = decoded->pixel(8, 8);
        EXPECT_LE(distance(centre, test.shown), test.tolerance)
            << int(centre.r) << "," << int(centre.g) << "," << int(centre.b);
    }
}

// Adobe RGB converted in double precision by Little CMS, pixel by pixel.
Image referenceFromAdobeRgb(const Image& stored)
{
    const auto bytes = pf::testing::adobeRgbProfile();
    cmsHPROFILE adobe =
        cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform = cmsCreateTransform(adobe, TYPE_RGB_DBL, srgb, TYPE_RGB_DBL,
                                                 INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    Image reference = stored.clone();
    for (std::size_t i = 0; i < stored.byteSize(); i += 3) {
        const double in[3] = {stored.data()[i] / 255.0, stored.data()[i + 1] / 255.0,
                              stored.data()[i + 2] / 255.0};
        double out[3];
        cmsDoTransform(transform, in, out, 1);
        for (int c = 0; c < 3; ++c)
            reference.data()[i + static_cast<std::size_t>(c)] =
                static_cast<std::uint8_t>(std::lround(std::clamp(out[c], 0.0, 1.0) * 255));
    }
    cmsDeleteTransform(transform);
    cmsCloseProfile(adobe);
    cmsCloseProfile(srgb);
    return reference;
}

TEST(ColourProfile, AdobeRgbLandsOnTheReferenceConversion)
{
    const Image picture = testing::gradient(96, 64);
    const auto adobe = pf::testing::adobeRgbProfile();
    struct Case {
        const char* name;
        Bytes file;
        SizeHint hint;
    };
    const Case cases[] = {
        {"PNG", pf::testing::withIccpChunk(testing::makePng(picture), adobe), {}},
        {"JPEG", pf::testing::withIccProfile(testing::makeJpeg(picture), adobe), {}},
        {"JPEG decoded at half size",
         pf::testing::withIccProfile(testing::makeJpeg(picture), adobe),
         {48, 32}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Result<Image> decoded = decodeImage(test.file, test.hint);
        ASSERT_TRUE(decoded) << decoded.error();
        const Image stored = storedPixels(test.file, test.hint);
        const Image reference = referenceFromAdobeRgb(stored);
        EXPECT_LE(testing::maxDifference(*decoded, reference), 2);
        // Not a conversion that leaves the colours alone.
        EXPECT_GE(testing::maxDifference(*decoded, stored), 20);
    }
}

TEST(ColourProfile, UntaggedAndSrgbPicturesKeepTheirStoredValues)
{
    const Image picture = testing::distinctPixels(64, 40);
    const Bytes jpeg = testing::makeJpeg(picture);
    const Bytes png = testing::makePng(picture);
    const auto srgb = pf::testing::srgbProfile();
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"JPEG without a profile", jpeg},
        {"PNG without a profile", png},
        {"JPEG with an sRGB profile", pf::testing::withIccProfile(jpeg, srgb)},
        {"PNG with an sRGB profile", pf::testing::withIccpChunk(png, srgb)},
        {"CMYK JPEG without a profile: the decoder's own arithmetic", magentaInkJpeg(true)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        expectStoredValues(test.file, "");
    }
}

TEST(ColourProfile, UnusableProfilesLeaveTheStoredValuesAndSayWhy)
{
    const Bytes jpeg = testing::makeJpeg(testing::gradient(32, 24));
    const Bytes png = testing::makePng(testing::gradient(32, 24));
    const auto swapped = pf::testing::swappedRedGreenProfile();
    const auto reason = [](Reason why) { return reasonText(why); };
    Bytes firstChunkOnly = pf::testing::withIccProfile(jpeg, swapped, swapped.size() / 2 + 1);
    {
        // The second APP2 chunk goes: its segment starts where the first ends.
        const std::size_t first = 4 + (std::size_t{firstChunkOnly[4]} << 8 | firstChunkOnly[5]);
        const std::size_t second =
            2 + (std::size_t{firstChunkOnly[first + 2]} << 8 | firstChunkOnly[first + 3]);
        firstChunkOnly.erase(firstChunkOnly.begin() + static_cast<long>(first),
                             firstChunkOnly.begin() + static_cast<long>(first + second));
    }
    Bytes damagedIccp = pf::testing::withIccpChunk(png, swapped);
    damagedIccp[33 + 8 + 6 + 10] ^= 0xFF; // inside the zlib stream: it no longer inflates
    struct Case {
        const char* name;
        Bytes file;
        std::string reason;
    };
    const Case cases[] = {
        {"bytes that are no profile", pf::testing::withIccProfile(jpeg, Bytes(300, 0x5A)),
         reason(Reason::ColourProfileUnreadable)},
        {"a profile cut in half",
         pf::testing::withIccProfile(jpeg, Bytes(swapped.begin(), swapped.begin() + 200)),
         reason(Reason::ColourProfileUnreadable)},
        {"a chunk of two missing", firstChunkOnly, reason(Reason::ColourProfileIncomplete)},
        {"a PNG profile that does not inflate", damagedIccp,
         reason(Reason::ColourProfileIncomplete)},
        {"a device link", pf::testing::withIccProfile(jpeg, pf::testing::deviceLinkProfile()),
         reason(Reason::ColourProfileNotForPictures)},
        {"a CMYK profile on an RGB picture",
         pf::testing::withIccProfile(jpeg, pf::testing::swappedCmykProfile()),
         reason(Reason::ColourProfileWrongColourSpace)},
        {"an RGB profile on a CMYK picture",
         pf::testing::withIccProfile(magentaInkJpeg(true), swapped),
         reason(Reason::ColourProfileWrongColourSpace)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        expectStoredValues(test.file, test.reason);
    }
}

TEST(ColourTransforms, EachProfileIsMadeOnceAndServesEveryThread)
{
    const Image picture = testing::gradient(40, 30);
    const Bytes files[] = {
        pf::testing::withIccProfile(testing::makeJpeg(picture),
                                    pf::testing::swappedRedGreenProfile()),
        pf::testing::withIccpChunk(testing::makePng(picture), pf::testing::adobeRgbProfile()),
        pf::testing::withIccProfile(testing::makeJpeg(picture), Bytes(300, 0x5A)),
    };
    std::vector<Image> alone;
    for (const Bytes& file : files)
        alone.push_back(decodeImage(file).value());

    ColourTransforms transforms;
    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (std::size_t thread = 0; thread < mismatches.size(); ++thread) {
        threads.emplace_back([&, thread] {
            for (int round = 0; round < 5; ++round)
                for (std::size_t i = 0; i < std::size(files); ++i) {
                    Result<Image> shared = decodeImage(files[i], {}, &transforms);
                    mismatches[thread] += !shared || !shared->samePixels(alone[i]);
                }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
    EXPECT_EQ(transforms.made(), std::size(files));
}

// Every colour of a grid of 64 levels a channel, as RGB pixels.
std::vector<std::uint8_t> colourGrid()
{
    std::vector<std::uint8_t> colours;
    for (int red = 0; red < 256; red += 4)
        for (int green = 0; green < 256; green += 4)
            for (int blue = 0; blue < 256; blue += 4)
                for (int value : {red, green, blue})
                    colours.push_back(static_cast<std::uint8_t>(value));
    return colours;
}

// Little CMS's own conversion of RGB pixels to sRGB, perceptual as viewers
// show pictures: the reference every path is held to.
std::vector<std::uint8_t> littleCmsToSrgb(const Bytes& profile,
                                          const std::vector<std::uint8_t>& pixels)
{
    cmsHPROFILE from =
        cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform =
        cmsCreateTransform(from, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    std::vector<std::uint8_t> converted(pixels.size());
    cmsDoTransform(transform, pixels.data(), converted.data(),
                   static_cast<cmsUInt32Number>(pixels.size() / 3));
    cmsDeleteTransform(transform);
    cmsCloseProfile(srgb);
    cmsCloseProfile(from);
    return converted;
}

// An RGB matrix profile, the kind cameras and phones embed, converts through
// our own tables, which must land where Little CMS does; a profile made of a
// table of colours has no matrix to take and converts through Little CMS.
// Were the tables never chosen, every other colour test would still pass.
TEST(SrgbTransform, MatrixProfilesTakeTheTablesAndLandOnLittleCms)
{
    struct Case {
        const char* name;
        Bytes profile;
        ConversionPath path;
        int tolerance; // levels from Little CMS's own conversion
    };
    const Case cases[] = {
        {"Adobe RGB (1998) as colord ships it",
         testing::readBytes("/usr/share/color/icc/colord/AdobeRGB1998.icc"), ConversionPath::Matrix,
         1},
        {"ProPhoto RGB: the widest camera space, coefficients near 2",
         testing::readBytes("/usr/share/color/icc/colord/ProPhotoRGB.icc"), ConversionPath::Matrix,
         2},
        {"Adobe RGB made here, gamma 563/256", pf::testing::adobeRgbProfile(),
         ConversionPath::Matrix, 1},
        {"an RGB profile of a colour table", pf::testing::swappedTableRgbProfile(),
         ConversionPath::LittleCms, 0},
    };
    const std::vector<std::uint8_t> grid = colourGrid();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_FALSE(test.profile.empty());
        Result<SrgbTransform> transform = SrgbTransform::make(test.profile, PixelLayout::Rgb);
        ASSERT_TRUE(transform) << transform.error();
        EXPECT_EQ(transform->path(), test.path);
        std::vector<std::uint8_t> converted(grid.size());
        transform->convert(grid.data(), converted.data(), grid.size() / 3);
        const std::vector<std::uint8_t> reference = littleCmsToSrgb(test.profile, grid);
        int worst = 0;
        for (std::size_t i = 0; i < grid.size(); ++i)
            worst = std::max(worst, std::abs(int{converted[i]} - int{reference[i]}));
        EXPECT_LE(worst, test.tolerance);
        EXPECT_NE(converted, grid); // a conversion that moves colours
    }
}

// A run of pixels converts in groups where the processor allows it and one
// pixel at a time otherwise; both give the same bytes. Every colour of a
// 64-level grid plus the extremes, odd lengths that leave a tail, in place
// and into another buffer.
TEST(SrgbTransform, ARunOfPixelsGivesTheBytesOfEachPixelAlone)
{
    std::vector<std::uint8_t> colours = colourGrid();
    for (int value : {255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 254})
        colours.push_back(static_cast<std::uint8_t>(value));
    colours.resize(colours.size() / 3 * 3);
    const std::size_t pixels = colours.size() / 3;
    ASSERT_NE(pixels % 8, 0u);

    for (const auto& profile :
         {pf::testing::adobeRgbProfile(), pf::testing::swappedRedGreenProfile()}) {
        Result<SrgbTransform> transform = SrgbTransform::make(profile, PixelLayout::Rgb);
        ASSERT_TRUE(transform) << transform.error();
        std::vector<std::uint8_t> alone(colours.size());
        for (std::size_t i = 0; i < pixels; ++i)
            transform->convert(&colours[i * 3], &alone[i * 3], 1);
        for (const std::size_t length : {pixels, pixels - 1, std::size_t{7}, std::size_t{9}}) {
            SCOPED_TRACE(length);
            std::vector<std::uint8_t> apart(length * 3);
            transform->convert(colours.data(), apart.data(), length);
            std::vector<std::uint8_t> inPlace(colours.begin(), colours.begin() + length * 3);
            transform->convert(inPlace.data(), inPlace.data(), length);
            const std::vector<std::uint8_t> expected(alone.begin(), alone.begin() + length * 3);
            EXPECT_EQ(apart, expected);
            EXPECT_EQ(inPlace, expected);
        }
    }
}

} // namespace
} // namespace pf::imaging
