#pragma once
// The modern design's style sheet "html/galerie.css" and script
// "html/galerie.js", shared by all its pages.

#include "gallery/GallerySettings.h"

#include <string>
#include <string_view>

namespace pf::gallery {

// The style sheet: the gallery's colours (with the default colours, a dark
// scheme for readers who prefer one), its border width and thumbnail width.
std::string modernStyleSheet(const GallerySettings& settings);

// Arrow keys and swipes follow the page's rel="prev"/"next" links; the pages
// work as well without it.
std::string_view modernScript();

} // namespace pf::gallery
