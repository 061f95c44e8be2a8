#pragma once
// The gallery's root "index.html", beside "bilder" and "html": the page a
// server shows for the address of the published folder. It leads at once to
// the first overview page, and links it for a browser that does not follow.

#include "gallery/GallerySettings.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace pf::gallery {

// The bytes of the root page in the design pageDesignOf(settings): HTML 4.01
// Strict for the classic design (like its pages, for old browsers), HTML5 for
// the modern one.
std::string rootPage(const GallerySettings& settings);

// True when page is a root page rootPage wrote (of any design), by the
// generator mark and the link it carries. A root page stays below
// kRootPageMaxBytes.
inline constexpr std::size_t kRootPageMaxBytes = 16 * 1024;
bool isRootPage(std::string_view page);

} // namespace pf::gallery
