/*
 * Writes an overview page as one HTML string. modernOverviewPage opens the shared head and adds
 * prev/next links and the title. It then adds the description above or below the grid, this page's
 * slice of thumbnails and the page number row, and closes with the design's script. linkedPages
 * picks the numbers that row shows, and appendPageLinks turns them into links with a gap wherever
 * numbers are skipped. Page numbers count from 0 and are shown from 1.
 */
#include "gallery/ModernOverviewPage.h"

#include "gallery/ModernPageText.h"
#include "gallery/OutputTree.h"

#include <algorithm>

namespace pf::gallery {

using detail::escapedText;

namespace {

// Nothing when the size is unknown (0 x 0), so no img carries a made-up width or height.
std::string sizeAttributes(PixelSize size)
{
    if (size.width <= 0 || size.height <= 0)
        return {};
    return " width=\"" + std::to_string(size.width) + "\" height=\"" + std::to_string(size.height) +
           "\"";
}

void appendDescription(std::string& page, const GallerySettings& settings)
{
    if (settings.description.empty())
        return;
    page += "<p class=\"description\" dir=\"auto\">";
    page += detail::descriptionHtml(settings.description);
    page += "</p>\n";
}

void appendThumbnail(std::string& page, const PagePicture& picture, int number)
{
    const std::string n = std::to_string(number);
    // Overview pages lie in "html", so thumbnails and view pages are reached through "../bilder/";
    // number is the picture's index in the whole gallery.
    const std::string thumbnail = "../bilder/imgklein" + n + ".jpg";
    page += "<li><a href=\"../bilder/view" + n + ".html\"><img src=\"" + thumbnail + "\"";
    page +=
        detail::srcsetAttribute(thumbnail, picture.sizes.thumbnail,
                                "../bilder/imgklein" + n + "-2x.jpg", picture.sharpSizes.thumbnail);
    page += sizeAttributes(picture.sizes.thumbnail);
    page += " loading=\"lazy\" alt=\"";
    page += escapedText(picture.caption);
    page += "\"></a></li>\n";
}

std::string pageHref(int page)
{
    return overviewPageName(page);
}

void appendPageLinks(std::string& page, int current, int lastPage)
{
    // A gallery of one page (lastPage 0) gets no link row.
    if (lastPage == 0)
        return;
    page += "<nav class=\"pages\" aria-label=\"Seiten\">\n";
    if (current > 0)
        page += "<a href=\"" + pageHref(current - 1) + "\" rel=\"prev\">&#8249; Zur&#252;ck</a>\n";
    // previous starts at -1 so page 0 gets no gap before it; a gap marks each skip, e.g. between 0
    // and 3.
    int previous = -1;
    for (const int linked : linkedPages(current, lastPage)) {
        if (linked > previous + 1)
            page += "<span class=\"gap\">&#8230;</span>\n";
        const std::string label = std::to_string(linked + 1);
        if (linked == current) {
            page +=
                "<a href=\"" + pageHref(linked) + "\" aria-current=\"page\">" + label + "</a>\n";
        } else {
            page += "<a href=\"" + pageHref(linked) + "\" aria-label=\"Seite " + label + "\">" +
                    label + "</a>\n";
        }
        previous = linked;
    }
    if (current < lastPage)
        page += "<a href=\"" + pageHref(current + 1) + "\" rel=\"next\">Weiter &#8250;</a>\n";
    page += "</nav>\n";
}

} // namespace

// Example: page 5 of 0..9 gives 0, 3, 4, 5, 6, 7, 9; with a single page (lastPage 0) it gives just
// 0, since the last page then equals the first.
std::vector<int> linkedPages(int page, int lastPage)
{
    std::vector<int> pages{0};
    for (int near = std::max(1, page - kPageLinkReach);
         near <= std::min(lastPage, page + kPageLinkReach); ++near)
        pages.push_back(near);
    if (pages.back() != lastPage)
        pages.push_back(lastPage);
    return pages;
}

std::string modernOverviewPage(const GallerySettings& settings,
                               std::span<const PagePicture> pictures, int page)
{
    const int count = static_cast<int>(pictures.size());
    const int lastPage = lastPageIndex(settings, count);
    const std::string name = detail::galleryName(settings);
    std::string title = detail::isolatedTitleText(name);
    // The page number appears in the title only when there is more than one page.
    if (lastPage > 0)
        title += " \xE2\x80\x93 Seite " + std::to_string(page + 1);

    std::string html = detail::modernHead(settings, title, "");
    // These head links are what the design's script follows on arrow keys and swipes.
    if (page > 0)
        html += "<link rel=\"prev\" href=\"" + pageHref(page - 1) + "\">\n";
    if (page < lastPage)
        html += "<link rel=\"next\" href=\"" + pageHref(page + 1) + "\">\n";
    html += "</head>\n<body class=\"overview\">\n<header>\n<h1>";
    html += detail::isolatedText(name);
    html += "</h1>\n";
    if (settings.descriptionPosition == DescriptionPosition::Top)
        appendDescription(html, settings);
    html += "</header>\n<main>\n<ul class=\"grid\">\n";
    // E.g. 12 pictures a page, page 2: pictures 24 to 35, fewer on a last page that is not full.
    const int first = page * picturesPerPage(settings);
    const int end = std::min(count, first + picturesPerPage(settings));
    for (int picture = first; picture < end; ++picture)
        appendThumbnail(html, pictures[static_cast<std::size_t>(picture)], picture);
    html += "</ul>\n</main>\n";
    if (settings.descriptionPosition == DescriptionPosition::Bottom) {
        html += "<footer>\n";
        appendDescription(html, settings);
        html += "</footer>\n";
    }
    appendPageLinks(html, page, lastPage);
    html += "<script src=\"";
    html += kModernScriptName;
    html += "\"></script>\n</body>\n</html>\n";
    return html;
}

} // namespace pf::gallery
