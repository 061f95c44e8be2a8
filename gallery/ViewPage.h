#pragma once
// View pages "bilder/view<i>.html": one picture centred in the window,
// optionally between two rules, a click on it leading to the next picture,
// arrows to the previous and the next picture and a link back to the
// overview page that holds its thumbnail.

#include "gallery/GallerySettings.h"

#include <string>
#include <string_view>

namespace pf::gallery {

// The bytes of the view page of picture `picture` (0-based) of a gallery of
// pictureCount pictures. rawName is the name of the picture's copy in "roh"
// (see RawCopies.h); it is linked, percent-encoded, only with
// includeRawData and not on the last picture's page.
std::string viewPage(const GallerySettings& settings, int pictureCount, int picture,
                     std::string_view rawName);

} // namespace pf::gallery
