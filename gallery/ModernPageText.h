#pragma once
// Pieces shared by the modern design's pages: HTML5 in UTF-8, every user or
// picture text escaped (so no title can break a page), characters outside
// ASCII as numeric character references like the classic pages.

#include "gallery/GallerySettings.h"
#include "gallery/PictureSizes.h"

#include <string>
#include <string_view>

namespace pf::gallery::detail {

// Text for an element's content or an attribute value: "&", "<", ">" and
// '"' as entities, everything outside ASCII as character references.
std::string escapedText(std::string_view utf8);

// A user's or a picture's text set apart from what stands beside it, so
// that right-to-left letters or a direction override in it (a caption
// ending in U+202E) cannot run into the page's own words and numbers:
// escapedText in <bdi> for an element's content; for the page title, which
// holds no markup, between FIRST STRONG ISOLATE and POP DIRECTIONAL ISOLATE
// (not escaped: modernHead escapes the title).
std::string isolatedText(std::string_view utf8);
std::string isolatedTitleText(std::string_view utf8);

// The description as the pages show it: escaped, its line breaks as <br>.
std::string descriptionHtml(std::string_view utf8);

// The gallery's name on its pages: its title, or "Galerie" without one.
std::string galleryName(const GallerySettings& settings);

// From "<!DOCTYPE html>" to the style sheet links (the chosen style sheet
// after the design's own, so it can override it); stylePrefix leads from the
// page to the "html" folder ("" or "../html/"). The head stays open.
std::string modernHead(const GallerySettings& settings, std::string_view title,
                       std::string_view stylePrefix);

// The srcset attribute (with its leading blank) of a picture and its twin:
// the picture at 1x and the twin at its true density, its width over the
// picture's ("2x", or "1.36x" for a twin less than twice as wide), so that a
// browser that picks the twin shows it as large as the picture. Nothing when
// the twin is no wider. A size of 0 x 0 (unknown) counts the twin as twice
// as wide.
std::string srcsetAttribute(std::string_view picture, PixelSize size, std::string_view twin,
                            PixelSize twinSize);

} // namespace pf::gallery::detail
