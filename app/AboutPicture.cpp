/*
 * Returns a copy of the About picture with the version line written across its foot in a bold font
 * of size 7, or the unchanged copy when that font cannot be opened; the picture passed in is never
 * drawn on.
 */
#include "app/AboutPicture.h"

#include "imaging/Font.h"

namespace pf::app {

std::string programVersionLine()
{
    return std::string("Programmversion ") + PF_VERSION;
}

imaging::Image aboutPictureWithVersion(const imaging::Image& about)
{
    imaging::Image shown = about.clone();
    const auto font = imaging::Font::open("DejaVu Sans", 7, imaging::kFontBold);
    if (!font)
        return shown;
    const std::string line = programVersionLine();
    // Centres by halving the spare width: a 400-wide picture and a 120-wide line give x = 140.
    const int x = (shown.width() - (*font)->measureText(line)) / 2;
    // The line's text cell ends two rows above the picture's bottom edge.
    const int y = shown.height() - (*font)->cellHeight() - 2;
    (void)(*font)->drawText(shown, x, y, line, imaging::TextBackground::Transparent,
                            imaging::Rgb{30, 50, 90});
    return shown;
}

} // namespace pf::app
