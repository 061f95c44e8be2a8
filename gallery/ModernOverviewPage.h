#pragma once
// The modern design's overview pages "html/vorsch<p>.html": the thumbnails of
// rows x columns pictures in a grid that reflows with the screen's width,
// each in 1x and 2x and loaded lazily, linking to its view page; the
// gallery's title and description; links to the first, the previous, the
// next and the last page and to the pages around this one.

#include "gallery/GallerySettings.h"
#include "gallery/PagePicture.h"

#include <span>
#include <string>
#include <vector>

namespace pf::gallery {

// The pages the link row of page `page` names, ascending: the first, the
// last and up to kPageLinkReach on either side of `page`. A page's links
// stay this few however many pages a gallery has.
inline constexpr int kPageLinkReach = 2;
std::vector<int> linkedPages(int page, int lastPage);

// The bytes of overview page `page`; pictures holds every picture of the
// gallery, in order.
std::string modernOverviewPage(const GallerySettings& settings,
                               std::span<const PagePicture> pictures, int page);

} // namespace pf::gallery
