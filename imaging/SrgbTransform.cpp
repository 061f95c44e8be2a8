#include "imaging/SrgbTransform.h"

#include "common/Reasons.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

#include <lcms2.h>

namespace pf::imaging {

namespace {

// Owners of Little CMS handles, so every exit path closes them.
struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using ProfileHandle = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using TransformHandle = std::unique_ptr<void, TransformDeleter>;

cmsUInt32Number lcmsFormat(PixelLayout layout)
{
    switch (layout) {
    case PixelLayout::Rgb:
        return TYPE_RGB_8;
    case PixelLayout::Cmyk:
        return TYPE_CMYK_8;
    case PixelLayout::CmykInverted:
        return TYPE_CMYK_8_REV;
    }
    return TYPE_RGB_8;
}

// Perceptual, as viewers show pictures: a matrix profile gives the same as
// relative colorimetric, a table-based one (CMYK) maps its gamut gently.
// The one-pixel cache is left out: it is the only state a transform changes
// while it converts, so without it one transform serves every thread.
TransformHandle makeTransform(cmsHPROFILE from, cmsUInt32Number inFormat)
{
    const ProfileHandle srgb(cmsCreate_sRGBProfile());
    if (!srgb)
        return nullptr;
    return TransformHandle(cmsCreateTransform(from, inFormat, srgb.get(), TYPE_RGB_8,
                                              INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE));
}

// A value moved by at most one level counts as kept: an sRGB profile run
// through Little CMS rounds a few values that way.
bool withinOneLevel(const std::uint8_t* a, const std::uint8_t* b, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (std::abs(int{a[i]} - int{b[i]}) > 1)
            return false;
    return true;
}

} // namespace

struct SrgbTransform::LcmsTransform {
    TransformHandle handle;
};

SrgbTransform::SrgbTransform(SrgbTransform&&) noexcept = default;
SrgbTransform& SrgbTransform::operator=(SrgbTransform&&) noexcept = default;
SrgbTransform::~SrgbTransform() = default;

Result<SrgbTransform> SrgbTransform::make(std::span<const std::uint8_t> profile, PixelLayout layout)
{
    if (profile.empty())
        return fail(Reason::ColourProfileIncomplete);
    if (profile.size() > std::numeric_limits<cmsUInt32Number>::max())
        return fail(Reason::ColourProfileUnreadable);
    const ProfileHandle from(
        cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size())));
    if (!from)
        return fail(Reason::ColourProfileUnreadable);
    switch (cmsGetDeviceClass(from.get())) {
    case cmsSigInputClass:
    case cmsSigDisplayClass:
    case cmsSigOutputClass:
    case cmsSigColorSpaceClass:
        break;
    default:
        return fail(Reason::ColourProfileNotForPictures);
    }
    const cmsColorSpaceSignature space = cmsGetColorSpace(from.get());
    const bool cmykLayout = layout != PixelLayout::Rgb;
    const bool grey = space == cmsSigGrayData && !cmykLayout;
    if (!grey && space != (cmykLayout ? cmsSigCmykData : cmsSigRgbData))
        return fail(Reason::ColourProfileWrongColourSpace);

    SrgbTransform made;
    made.m_layout = layout;
    try {
        if (grey) {
            // A grey picture arrives with equal channels: one tone curve,
            // taken from the conversion of every grey level, serves each
            // channel.
            const TransformHandle transform = makeTransform(from.get(), TYPE_GRAY_8);
            if (!transform)
                return fail(Reason::ColourProfileNotConvertible);
            std::array<std::uint8_t, 256> levels{};
            for (int level = 0; level < 256; ++level)
                levels[static_cast<std::size_t>(level)] = static_cast<std::uint8_t>(level);
            std::array<std::uint8_t, 256 * 3> converted{};
            cmsDoTransform(transform.get(), levels.data(), converted.data(), 256);
            made.m_curve = std::make_unique<std::array<std::uint8_t, 256>>();
            for (std::size_t level = 0; level < 256; ++level)
                (*made.m_curve)[level] = converted[level * 3 + 1];
            made.m_identity = withinOneLevel(levels.data(), made.m_curve->data(), 256);
            return made;
        }
        TransformHandle transform = makeTransform(from.get(), lcmsFormat(layout));
        if (!transform)
            return fail(Reason::ColourProfileNotConvertible);
        made.m_transform = std::make_unique<LcmsTransform>(LcmsTransform{std::move(transform)});
        if (layout == PixelLayout::Rgb) {
            // A grid of 16 levels a channel stands for the whole cube: a
            // profile that keeps all of them is sRGB for every purpose here.
            std::vector<std::uint8_t> grid;
            grid.reserve(16 * 16 * 16 * 3);
            for (int red = 0; red < 16; ++red)
                for (int green = 0; green < 16; ++green)
                    for (int blue = 0; blue < 16; ++blue)
                        for (int value : {red, green, blue})
                            grid.push_back(static_cast<std::uint8_t>(value * 17));
            std::vector<std::uint8_t> converted(grid.size());
            made.convert(grid.data(), converted.data(), grid.size() / 3);
            made.m_identity = withinOneLevel(grid.data(), converted.data(), grid.size());
        }
    } catch (const std::bad_alloc&) {
        return fail(Reason::ColourProfileNotConvertible);
    }
    return made;
}

void SrgbTransform::convert(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) const
{
    if (m_curve) {
        const std::array<std::uint8_t, 256>& curve = *m_curve;
        for (std::size_t i = 0; i < pixels * 3; ++i)
            out[i] = curve[in[i]];
        return;
    }
    // Little CMS counts pixels in 32 bits. It converts in place when the
    // pixel sizes agree (RGB to RGB): it reads each pixel before it writes it.
    constexpr std::size_t kSlice = std::size_t{1} << 24;
    const std::size_t inBytes = m_layout == PixelLayout::Rgb ? 3 : 4;
    while (pixels > 0) {
        const std::size_t slice = std::min(pixels, kSlice);
        cmsDoTransform(m_transform->handle.get(), in, out, static_cast<cmsUInt32Number>(slice));
        in += slice * inBytes;
        out += slice * 3;
        pixels -= slice;
    }
}

void SrgbTransform::convert(Image& image) const
{
    if (!image.empty())
        convert(image.data(), image.data(),
                static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()));
}

} // namespace pf::imaging
