/*
 * Builds each test ICC profile with Little CMS and turns it into bytes through saved, which also
 * closes the profile handle. Matrix profiles combine primaries with one tone curve under a 6504 K
 * white. Table profiles fill a CLUT grid through a sampler, which rearranges the grid colour and
 * converts it with an sRGB-to-Lab transform passed as cargo. withIccpChunk deflates a profile and
 * hands it to withPngChunk.
 */
#include "tests/support/TestProfiles.h"

#include "tests/support/TaggedPictures.h"

#include <lcms2.h>
#include <zlib.h>

#include <stdexcept>

namespace pf::testing {

namespace {

ProfileBytes saved(cmsHPROFILE profile)
{
    if (!profile)
        throw std::runtime_error("lcms made no profile");
    cmsUInt32Number size = 0;
    // The call with a null buffer only reports the size needed; the second call fills a buffer of
    // that size. The profile is closed whether or not saving worked.
    cmsSaveProfileToMem(profile, nullptr, &size);
    ProfileBytes bytes(size);
    const bool ok = cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    if (!ok)
        throw std::runtime_error("lcms saved no profile");
    return bytes;
}

cmsToneCurve* srgbCurve()
{
    // IEC 61966-2-1: type 4 parametric curve.
    const cmsFloat64Number parameters[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    // Little CMS type 4 takes the parameters as gamma, a, b, c, d: Y = (aX + b)^gamma for X >= d,
    // otherwise Y = cX.
    return cmsBuildParametricToneCurve(nullptr, 4, parameters);
}

ProfileBytes matrixProfile(cmsCIExyYTRIPLE primaries, cmsToneCurve* curve)
{
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    // One curve serves all three channels. matrixProfile takes ownership of it and frees it after
    // saving.
    cmsToneCurve* curves[3] = {curve, curve, curve};
    const ProfileBytes bytes = saved(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(curve);
    return bytes;
}

constexpr cmsCIExyYTRIPLE kSrgbPrimaries = {
    {0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};

// The swapped naive ink mix as Lab (D50), for the CMYK profile's table.
int sampleInks(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    const auto ink = [&](int i) { return in[i] / 65535.0; };
    const double black = 1 - ink(3);
    // Red comes from the second ink and green from the first. Full magenta alone (in[1] = 65535)
    // gives black = 1 and rgb = (0, 1, 1), which is cyan.
    const cmsFloat64Number rgb[3] = {(1 - ink(1)) * black, (1 - ink(0)) * black,
                                     (1 - ink(2)) * black};
    cmsCIELab lab;
    cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    return 1;
}

// sRGB with red and green trading places, as Lab (D50), for the RGB
// profile's table.
int sampleSwappedRgb(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    // Input (1, 0, 0) is sampled as sRGB (0, 1, 0), so stored red comes out as green.
    const cmsFloat64Number rgb[3] = {in[1] / 65535.0, in[0] / 65535.0, in[2] / 65535.0};
    cmsCIELab lab;
    cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    return 1;
}

// A profile whose colours are a table with points a side of channels
// inputs, each entry in Lab given by sample (its cargo: a transform from
// sRGB to Lab).
ProfileBytes tableProfile(cmsProfileClassSignature deviceClass, cmsColorSpaceSignature space,
                          cmsUInt32Number channels, cmsUInt32Number points, cmsSAMPLER16 sample)
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    // The transform can be used after both of its profiles are closed.
    cmsCloseProfile(srgb);
    cmsCloseProfile(lab);

    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, deviceClass);
    cmsSetColorSpace(profile, space);
    cmsSetPCS(profile, cmsSigLabData);
    cmsPipeline* toPcs = cmsPipelineAlloc(nullptr, channels, 3);
    cmsStage* table = cmsStageAllocCLut16bit(nullptr, points, channels, 3, nullptr);
    // The grid is filled before it joins the pipeline. It holds points^channels entries: 9^4 =
    // 6561 for CMYK and 17^3 = 4913 for RGB.
    cmsStageSampleCLut16bit(table, sample, toLab, 0);
    // An AToB table holds curves around its grid: identities here.
    cmsPipelineInsertStage(toPcs, cmsAT_BEGIN, cmsStageAllocToneCurves(nullptr, channels, nullptr));
    cmsPipelineInsertStage(toPcs, cmsAT_END, table);
    cmsPipelineInsertStage(toPcs, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    // The tag is written from a copy, so the pipeline is freed right after.
    cmsWriteTag(profile, cmsSigAToB0Tag, toPcs);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipelineFree(toPcs);
    cmsDeleteTransform(toLab);
    return saved(profile);
}

} // namespace

ProfileBytes srgbProfile()
{
    return saved(cmsCreate_sRGBProfile());
}

ProfileBytes swappedRedGreenProfile()
{
    cmsCIExyYTRIPLE swapped = kSrgbPrimaries;
    std::swap(swapped.Red, swapped.Green);
    return matrixProfile(swapped, srgbCurve());
}

ProfileBytes adobeRgbProfile()
{
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    // 563/256 is about 2.199.
    return matrixProfile(primaries, cmsBuildGamma(nullptr, 563.0 / 256.0));
}

ProfileBytes linearGreyProfile()
{
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    const ProfileBytes bytes = saved(cmsCreateGrayProfile(cmsD50_xyY(), linear));
    cmsFreeToneCurve(linear);
    return bytes;
}

ProfileBytes swappedCmykProfile()
{
    return tableProfile(cmsSigOutputClass, cmsSigCmykData, 4, 9, sampleInks);
}

ProfileBytes swappedTableRgbProfile()
{
    return tableProfile(cmsSigDisplayClass, cmsSigRgbData, 3, 17, sampleSwappedRgb);
}

ProfileBytes deviceLinkProfile()
{
    // The limit is the total ink coverage in percent.
    return saved(cmsCreateInkLimitingDeviceLink(cmsSigCmykData, 300));
}

std::vector<std::uint8_t> withIccpChunk(const std::vector<std::uint8_t>& png,
                                        const ProfileBytes& profile)
{
    // compressBound gives the worst-case size. compress overwrites size with the bytes it actually
    // wrote, and the buffer is then cut down to that.
    uLongf size = compressBound(static_cast<uLong>(profile.size()));
    // The bytes are the profile name "test", its zero terminator, and compression method 0.
    std::vector<std::uint8_t> data = {'t', 'e', 's', 't', 0, 0}; // name, its end, zlib
    data.resize(data.size() + size);
    compress(data.data() + 6, &size, profile.data(), static_cast<uLong>(profile.size()));
    data.resize(6 + size);
    return withPngChunk(png, "iCCP", data);
}

} // namespace pf::testing
