#pragma once
// The page-number pictures "bilder/seite<p>.jpg" that link the overview
// pages: the carried background (a button reading "Seite:") with the page
// number drawn on it from (36, 2) in "Verdena" 8 pt bold, black, with the
// background showing through, saved as JPEG at the highest quality.

#include "common/Result.h"
#include "imaging/Font.h"
#include "imaging/Image.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pf::gallery {

inline constexpr const char* kPageNumberFontFace = "Verdena";
inline constexpr int kPageNumberFontPoints = 8;
inline constexpr int kPageNumberQuality = 10;

class PageNumberPictures {
public:
    // Decodes the background and opens the font once for a whole build.
    // Fails when either cannot be had.
    static Result<PageNumberPictures> open();

    // The JPEG file of page `page`'s picture. Numbers of three digits and
    // more run past the right edge and are cut there. Safe to call from
    // several threads at once.
    Result<std::vector<std::uint8_t>> render(int page) const;

private:
    PageNumberPictures(imaging::Image background, std::shared_ptr<imaging::Font> font);

    std::shared_ptr<const imaging::Image> m_background;
    std::shared_ptr<imaging::Font> m_font;
};

} // namespace pf::gallery
