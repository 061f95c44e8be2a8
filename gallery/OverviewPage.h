#pragma once
// Overview pages "html/vorsch<p>.html": a table of rows x columns thumbnails,
// each linking to its picture's view page, the description above or below
// the table, and a row of page-number pictures linking every overview page.

#include "gallery/GallerySettings.h"

#include <string>
#include <string_view>

namespace pf::gallery {

// The row of links to every overview page 0..lastPage, the same on every
// page (the current page is linked like the others). Build it once per
// gallery: it grows with the number of pages.
std::string pageLinkRow(int lastPage);

// The bytes of overview page `page` of a gallery of pictureCount pictures;
// linkRow is pageLinkRow(lastPageIndex(settings, pictureCount)). The page
// ends without a line end.
std::string overviewPage(const GallerySettings& settings, int pictureCount, int page,
                         std::string_view linkRow);

// The same, building the link row itself.
std::string overviewPage(const GallerySettings& settings, int pictureCount, int page);

} // namespace pf::gallery
