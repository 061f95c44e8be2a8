/*
 * Makes the JPEG pictures that carry overview page numbers. open decodes the carried background
 * and opens the font once, and its failure reason tells which of the two could not be had. render
 * then clones that shared background for each page, draws the number on the clone and encodes it,
 * so the shared background itself is never drawn on.
 */
#include "gallery/PageNumberPictures.h"

#include "common/Reasons.h"
#include "gallery/Assets.h"
#include "imaging/Decode.h"
#include "imaging/jpeg/JpegCodec.h"

#include <string>

namespace pf::gallery {

// Copies of the object share the one background and font through the shared pointers.
PageNumberPictures::PageNumberPictures(imaging::Image background,
                                       std::shared_ptr<imaging::Font> font)
    : m_background(std::make_shared<const imaging::Image>(std::move(background))),
      m_font(std::move(font))
{
}

Result<PageNumberPictures> PageNumberPictures::open()
{
    const std::span<const unsigned char> carried = pageNumberBackground();
    Result<imaging::Image> background = imaging::decodeImage(
        {reinterpret_cast<const std::uint8_t*>(carried.data()), carried.size()});
    if (!background)
        return fail(Reason::PageNumberBackground, background.error());
    Result<std::shared_ptr<imaging::Font>> font =
        imaging::Font::open(kPageNumberFontFace, kPageNumberFontPoints, imaging::kFontBold);
    if (!font)
        return fail(Reason::PageNumberFont, font.error());
    return PageNumberPictures(std::move(background).value(), std::move(font).value());
}

Result<std::vector<std::uint8_t>> PageNumberPictures::render(int page) const
{
    // An empty clone is reported as a lack of memory instead of being drawn on.
    imaging::Image picture = m_background->clone();
    if (picture.empty())
        return fail(Reason::NoMemoryForPageNumber);
    m_font->drawText(picture, kPageNumberTextX, kPageNumberTextY, std::to_string(page),
                     imaging::TextBackground::Transparent, imaging::Rgb{0, 0, 0});
    return imaging::encodeJpeg(picture, kPageNumberQuality);
}

} // namespace pf::gallery
