/*
 * Brings a profile's pixels to sRGB through a transform taken from the build's cache or made for
 * the call. convertToSrgb converts RGB images in place and skips identity transforms. ProfileInks
 * fetches an ink-layout transform in begin, then converts decoded ink rows with it.
 */
#include "imaging/ColourProfile.h"

namespace pf::imaging {

Status convertToSrgb(std::span<const std::uint8_t> profile, Image& image,
                     ColourTransforms* transforms)
{
    const Result<SharedSrgbTransform> transform =
        srgbTransformFor(transforms, profile, PixelLayout::Rgb);
    if (!transform)
        return fail(transform.error());
    if (!(*transform)->identity())
        (*transform)->convert(image);
    return {};
}

bool ProfileInks::begin(bool inverted)
{
    m_began = true;
    Result<SharedSrgbTransform> transform = srgbTransformFor(
        m_transforms, m_profile, inverted ? PixelLayout::CmykInverted : PixelLayout::Cmyk);
    if (!transform) {
        m_unusable = transform.error();
        return false;
    }
    m_transform = std::move(transform).value();
    return true;
}

// Only valid after begin returned true; otherwise m_transform is empty.
void ProfileInks::convertRow(const std::uint8_t* ink, std::uint8_t* rgb, int width) const
{
    m_transform->convert(ink, rgb, static_cast<std::size_t>(width));
}

} // namespace pf::imaging
