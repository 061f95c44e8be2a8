#pragma once
// The pictures every gallery carries, and the copy of the chosen style sheet.
//
//   bilder/vor.gif      65 x 25  forward arrow of the view pages
//   bilder/zurueck.gif  65 x 25  back arrow
//   bilder/vorsch.gif  160 x 25  link back to the overview page
//   bilder/hr.jpg        1 x  7  the rule, stretched by the pages
//   pageNumberBackground 60 x 20 JPEG, never written as a file: the page
//                                numbers are drawn onto it from x 36

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pf::gallery {

struct CarriedPicture {
    std::string_view name;                // file name in "bilder"
    std::span<const unsigned char> bytes; // the whole file
};

// The four fixed pictures in the order they are written.
std::span<const CarriedPicture> fixedPictures();

// The JPEG file the page-number pictures are drawn on.
std::span<const unsigned char> pageNumberBackground();

// The left edge, in pixels, at which the page number is drawn onto it, and
// the top edge of the text.
inline constexpr int kPageNumberTextX = 36;
inline constexpr int kPageNumberTextY = 2;

// Writes "html/style.css" with the bytes of styleSheet when it is given
// (read by the caller before the output tree was emptied, since the chosen
// file may lie inside it), then, unless left out (the modern design does
// without them), the four fixed pictures into "bilder"; every file is
// written on every build. A file that cannot be written does not stop the
// others. Returns the paths that could not be written.
enum class FixedPictures { Written, LeftOut };
std::vector<std::string> writeStyleSheetAndAssets(const std::string& outputFolder,
                                                  const std::string* styleSheet,
                                                  FixedPictures fixed = FixedPictures::Written);

} // namespace pf::gallery
