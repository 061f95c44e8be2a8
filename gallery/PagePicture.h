#pragma once
// What the modern pages say about one picture beyond its number: its caption
// and the sizes of its view picture and thumbnail, so that each page can
// reserve the pictures' room before they load.

#include "gallery/PictureSizes.h"

#include <string>

namespace pf::gallery {

struct PagePicture {
    // UTF-8 plain text (no markup): the picture's own title, else its file
    // name without the extension.
    std::string caption;
    // The 1x view picture and thumbnail; 0 x 0 when they are unknown (a
    // picture that could not be read), and the pages then leave the size out.
    PictureSizes sizes;
    // Their 2x twins, which may be less than twice as wide (a small source,
    // or a decode that gave less); 0 x 0 when unknown, and the pages then
    // take them as twice as wide.
    PictureSizes sharpSizes;
};

} // namespace pf::gallery
