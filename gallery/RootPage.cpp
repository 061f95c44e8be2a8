/*
 * Builds the root redirect page in either design and recognises one later. isRootPage accepts a
 * page only when it is small, holds kGeneratorMark and links to the first overview page.
 */
#include "gallery/RootPage.h"

#include "gallery/ModernPageText.h"
#include "gallery/OutputTree.h"

namespace pf::gallery {

namespace {

constexpr std::string_view kGeneratorMark = "<meta name=\"generator\" content=\"Pictureforge\">";

} // namespace

std::string rootPage(const GallerySettings& settings)
{
    // The target is relative to the root: kPageFolder, a slash and the name of overview page 0.
    // The same string serves as the refresh target and as the visible link, which is the link
    // isRootPage looks for.
    const std::string start = std::string(kPageFolder) + "/" + overviewPageName(0);
    const std::string name = detail::escapedText(detail::galleryName(settings));
    if (pageDesignOf(settings) == PageDesign::Classic) {
        std::string page =
            "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
            "\"http://www.w3.org/TR/html4/strict.dtd\">\n"
            "<html lang=\"de\">\n<head>\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n";
        // The mark is written verbatim so that isRootPage can find it again by plain substring
        // search.
        page += kGeneratorMark;
        page += "\n<meta http-equiv=\"refresh\" content=\"0; URL=" + start + "\">\n<title>" + name +
                "</title>\n</head>\n<body>\n<p><a href=\"" + start + "\">" + name +
                "</a></p>\n</body>\n</html>\n";
        return page;
    }
    std::string page =
        detail::modernHead(settings, detail::galleryName(settings), std::string(kPageFolder) + "/");
    page += "<meta http-equiv=\"refresh\" content=\"0; url=" + start +
            "\">\n</head>\n<body>\n<main>\n<h1><a href=\"" + start + "\">" + name +
            "</a></h1>\n</main>\n</body>\n</html>\n";
    return page;
}

bool isRootPage(std::string_view page)
{
    // All three checks must pass: size below kRootPageMaxBytes, the generator mark, and an href to
    // the first overview page. A page lacking any of them is not taken for a root page.
    return page.size() < kRootPageMaxBytes && page.find(kGeneratorMark) != std::string_view::npos &&
           page.find("href=\"" + std::string(kPageFolder) + "/" + overviewPageName(0) + "\"") !=
               std::string_view::npos;
}

} // namespace pf::gallery
