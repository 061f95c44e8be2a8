/*
 * Writes one picture's view page as a single HTML string. It holds the shared head with prev/next
 * links, a link back to the gallery, the picture with its caption and counter, the description if
 * chosen, and a row of step links. The first and the last picture drop the links that would point
 * past the ends.
 */
#include "gallery/ModernViewPage.h"

#include "common/TextEncoding.h"
#include "gallery/ModernPageText.h"
#include "gallery/OutputTree.h"

namespace pf::gallery {

using detail::escapedText;

std::string modernViewPage(const GallerySettings& settings, std::span<const PagePicture> pictures,
                           int picture, std::string_view rawName)
{
    const int count = static_cast<int>(pictures.size());
    // picture must lie in 0 .. count - 1.
    const PagePicture& shown = pictures[static_cast<std::size_t>(picture)];
    const std::string n = std::to_string(picture);
    // View pages lie in "bilder", so the overview is reached through "../html/", at the page that
    // shows this picture's thumbnail.
    const std::string overview = "../html/" + overviewPageName(pageOfPicture(settings, picture));
    const bool first = picture == 0;
    const bool last = picture == count - 1;
    // Empty at the ends; each use stands under the matching !first or !last.
    const std::string previous = first ? "" : viewPageName(picture - 1);
    const std::string next = last ? "" : viewPageName(picture + 1);
    const std::string name = detail::galleryName(settings);

    std::string html = detail::modernHead(settings,
                                          detail::isolatedTitleText(shown.caption) +
                                              " \xE2\x80\x93 " + detail::isolatedTitleText(name),
                                          "../html/");
    if (!first)
        html += "<link rel=\"prev\" href=\"" + previous + "\">\n";
    if (!last)
        html += "<link rel=\"next\" href=\"" + next + "\">\n";
    html += "</head>\n<body class=\"view\">\n<header>\n<p class=\"gallery\"><a href=\"" + overview +
            "\">" + detail::isolatedText(name) + "</a></p>\n</header>\n<main>\n<figure>\n";
    // Clicking the picture leads on to the next one, except on the last.
    if (!last)
        html += "<a href=\"" + next + "\">";
    html += "<img src=\"img" + n + ".jpg\"" +
            detail::srcsetAttribute("img" + n + ".jpg", shown.sizes.view, "img" + n + "-2x.jpg",
                                    shown.sharpSizes.view);
    const PixelSize size = shown.sizes.view;
    // Width and height only when known, as on the overview's thumbnails.
    if (size.width > 0 && size.height > 0)
        html += " width=\"" + std::to_string(size.width) + "\" height=\"" +
                std::to_string(size.height) + "\"";
    html += " loading=\"lazy\" alt=\"" + escapedText(shown.caption) + "\">";
    if (!last)
        html += "</a>";
    // The counter counts from 1: picture 0 of 12 shows "(1 von 12)".
    html += "\n<figcaption>" + detail::isolatedText(shown.caption) + " <span class=\"counter\">(" +
            std::to_string(picture + 1) + " von " + std::to_string(count) +
            ")</span></figcaption>\n</figure>\n";
    // Only with descriptionOnAllPages and a description to show.
    if (settings.descriptionOnAllPages && !settings.description.empty())
        html += "<p class=\"description\" dir=\"auto\">" +
                detail::descriptionHtml(settings.description) + "</p>\n";
    html += "</main>\n<nav class=\"steps\" aria-label=\"Bilder\">\n";
    if (!first)
        html += "<a href=\"" + previous + "\" rel=\"prev\">&#8249; Zur&#252;ck</a>\n";
    html += "<a href=\"" + overview + "\">&#220;bersicht</a>\n";
    if (!last)
        html += "<a href=\"" + next + "\" rel=\"next\">Weiter &#8250;</a>\n";
    // The raw copy's name goes through percentEncodePathSegment before it becomes part of the
    // href.
    if (settings.includeRawData) {
        html += "<a href=\"../roh/" + text::percentEncodePathSegment(rawName) +
                "\">Original herunterladen</a>\n";
    }
    html += "</nav>\n<script src=\"../html/";
    html += kModernScriptName;
    html += "\"></script>\n</body>\n</html>\n";
    return html;
}

} // namespace pf::gallery
