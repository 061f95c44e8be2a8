#pragma once
// The names of every folder and file of a gallery, and how pictures are laid
// out on overview pages. Numbers are decimal without leading zeros, counted
// from 0. The pages refer to each other by relative paths only
// ("../bilder/", "../html/", "../roh/"), so a gallery works from any place.
//
//   <outputFolder>index.html              the gallery's root, leading to html/vorsch0.html
//                 bilder/img<i>.jpg       view picture of picture i
//                        imgklein<i>.jpg  its thumbnail
//                        img<i>-2x.jpg imgklein<i>-2x.jpg
//                                         both twice as wide (modern design)
//                        view<i>.html     its view page
//                        seite<p>.jpg     page-number picture of overview page p (classic)
//                        vor.gif zurueck.gif vorsch.gif hr.jpg (classic)
//                 html/vorsch<p>.html     overview page p
//                      galerie.css galerie.js  look and keys of the modern design
//                      style.css          copy of the chosen style sheet
//                 roh/<name>              copy of a source file

#include <string>
#include <string_view>
#include <vector>

namespace pf::gallery {

struct GallerySettings;

inline constexpr std::string_view kPictureFolder = "bilder";
inline constexpr std::string_view kPageFolder = "html";
inline constexpr std::string_view kRawFolder = "roh";

inline constexpr std::string_view kStyleSheetName = "style.css";
inline constexpr std::string_view kForwardPictureName = "vor.gif";
inline constexpr std::string_view kBackPictureName = "zurueck.gif";
inline constexpr std::string_view kOverviewLinkPictureName = "vorsch.gif";
inline constexpr std::string_view kRulePictureName = "hr.jpg";
inline constexpr std::string_view kModernStyleName = "galerie.css";
inline constexpr std::string_view kModernScriptName = "galerie.js";
// The gallery's root page, directly in the output folder (no folder part).
inline constexpr std::string_view kRootPageName = "index.html";

std::string viewPictureName(int picture);      // "img<i>.jpg"
std::string thumbnailName(int picture);        // "imgklein<i>.jpg"
std::string viewPageName(int picture);         // "view<i>.html"
std::string overviewPageName(int page);        // "vorsch<p>.html"
std::string pageNumberPictureName(int page);   // "seite<p>.jpg"
std::string sharpViewPictureName(int picture); // "img<i>-2x.jpg"
std::string sharpThumbnailName(int picture);   // "imgklein<i>-2x.jpg"

// The files a build of pictureCount pictures writes, relative to the output
// folder ("bilder/img0.jpg"), in the order written: view pictures and
// thumbnails (with their 2x twins in the modern design), page-number
// pictures (classic), overview pages, view pages, the style sheet when one
// is used, the four fixed pictures (classic) or the modern design's style
// and script, "index.html" when withRootPage, then "roh/<name>" for each of
// rawCopyNames (empty without source-file copies). The design is
// pageDesignOf(settings).
enum class RootPage { Written, LeftAlone };
std::vector<std::string> galleryFiles(const GallerySettings& settings, int pictureCount,
                                      const std::vector<std::string>& rawCopyNames,
                                      RootPage root = RootPage::Written);

// True when name, directly in folder ("bilder", "html"), has the form of a
// file the build writes there (img<i>.jpg, imgklein<i>.jpg, view<i>.html,
// seite<p>.jpg, the 2x twins and the four fixed pictures in "bilder";
// vorsch<p>.html, style.css, galerie.css and galerie.js in "html"; numbers
// without leading zeros). The copies in "roh"
// bear the user's own names and have no form of their own.
bool isGalleryFileName(std::string_view folder, std::string_view name);

// outputFolder joined with folder ("bilder", "html", "roh"), without a
// trailing "/". A missing "/" at the end of outputFolder is supplied.
std::string outputSubfolder(std::string_view outputFolder, std::string_view folder);

// outputFolder joined with folder and name: "<outputFolder>bilder/img0.jpg".
std::string outputPath(std::string_view outputFolder, std::string_view folder,
                       std::string_view name);

// The address that opens the finished gallery: "file://" + outputFolder +
// "html/vorsch0.html", with each path segment percent-encoded.
std::string galleryStartAddress(std::string_view outputFolder);

// Paging. rows x columns pictures fill one overview page.
int picturesPerPage(const GallerySettings& settings);
// Index of the last overview page; 0 for a gallery of 0 or 1 pictures.
int lastPageIndex(const GallerySettings& settings, int pictureCount);
// Number of overview pages: lastPageIndex + 1.
int pageCount(const GallerySettings& settings, int pictureCount);
// The overview page that holds picture i.
int pageOfPicture(const GallerySettings& settings, int picture);

} // namespace pf::gallery
