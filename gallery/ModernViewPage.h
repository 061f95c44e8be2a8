#pragma once
// The modern design's view pages "bilder/view<i>.html": the view picture in
// 1x and 2x, as large as the screen allows without scrolling sideways, its
// caption, and links to the previous and the next picture and back to the
// overview page that holds its thumbnail (also as rel="prev"/"next", which
// the design's script follows on arrow keys and swipes).

#include "gallery/GallerySettings.h"
#include "gallery/PagePicture.h"

#include <span>
#include <string>
#include <string_view>

namespace pf::gallery {

// The bytes of the view page of picture `picture`; pictures holds every
// picture of the gallery, in order. rawName is the name of the picture's
// copy in "roh" (see RawCopies.h), linked with includeRawData.
std::string modernViewPage(const GallerySettings& settings, std::span<const PagePicture> pictures,
                           int picture, std::string_view rawName);

} // namespace pf::gallery
