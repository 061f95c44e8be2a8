/*
 * Builds the bytes of a gallery's overview pages as strings. overviewPage writes a fixed head,
 * then a body with the description above or below a nested table of rows by columns thumbnail
 * cells, and ends with a link row to every overview page. The link row comes from pageLinkRow. The
 * four-argument overviewPage takes it ready-made, so one row can serve every page, while the
 * three-argument overload rebuilds it on each call. Line ends are appended piece by piece: CR
 * alone in some places and CR LF through appendLine in others.
 */
#include "gallery/OverviewPage.h"

#include "gallery/OutputTree.h"
#include "gallery/PageText.h"

namespace pf::gallery {

using detail::appendLine;
using detail::kCarriageReturn;

namespace {

// Writes the description inside a centred h2 font tag, sized and coloured from the settings and
// passed through userText, then two CRs.
void appendDescription(std::string& page, const GallerySettings& settings)
{
    // Written on every overview page, also when the description is empty.
    page += "<center><h2><font size=\"";
    page += std::to_string(settings.descriptionFontSize);
    page += "\" color=\"";
    page += settings.textColour;
    page += "\">";
    page += detail::userText(settings.description);
    page += "</font></h2></center>";
    page += kCarriageReturn;
    page += kCarriageReturn;
}

void appendThumbnailCell(std::string& page, const GallerySettings& settings, int picture)
{
    const std::string number = std::to_string(picture);
    // No blank between the thumbnail's src and border: browsers accept it,
    // and galleries people have already published carry these exact bytes.
    page += "<td><a href=\"../bilder/view";
    page += number;
    page += ".html\"><img src=\"../bilder/imgklein";
    page += number;
    page += ".jpg\"border=\"";
    page += std::to_string(settings.borderWidth);
    page += "\" alt=\"Thumb ";
    page += number;
    page += "\"><br></a></td>";
    page += kCarriageReturn;
}

} // namespace

std::string pageLinkRow(int lastPage)
{
    std::string row;
    // Reserves about 80 bytes per link. A lastPage of -1 reserves nothing, and the loop below then
    // writes no link.
    row.reserve(static_cast<std::size_t>(lastPage + 1) * 80);
    for (int page = 0; page <= lastPage; ++page) {
        const std::string number = std::to_string(page);
        row += "<a href=\"vorsch";
        row += number;
        row += ".html\"><image src=\"../bilder/seite";
        row += number;
        row += ".jpg\" border=\"1\"></a>&nbsp;";
    }
    return row;
}

std::string overviewPage(const GallerySettings& settings, int pictureCount, int page,
                         std::string_view linkRow)
{
    const int perPage = picturesPerPage(settings);
    // The reserve is only an estimate. Twice the description size leaves room for userText turning
    // non-ASCII characters into longer character references.
    std::string out;
    out.reserve(1024 + static_cast<std::size_t>(perPage) * 160 + linkRow.size() +
                settings.title.size() + 2 * settings.description.size());

    appendLine(out, detail::kDoctype);
    // The head's first lines end with CR alone.
    out += "<html>";
    out += kCarriageReturn;
    out += "<head>";
    out += kCarriageReturn;
    out += "<title>";
    out += detail::userText(settings.title);
    out += "</title>";
    out += kCarriageReturn;
    if (settings.useStyleSheet)
        appendLine(out, "<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\">");
    for (const std::string_view meta : detail::kMetaLines)
        appendLine(out, meta);
    appendLine(out, "</head>");
    out += "<body bgcolor=\"";
    out += settings.backgroundColour;
    out += "\" alink=\"#FFFFFF\" vlink=\"#0000FF\" link=\"#FFFF00\">";

    if (settings.descriptionPosition == DescriptionPosition::Top)
        appendDescription(out, settings);

    out += "<table height=\"70%\" width=\"100%\">";
    out += "<tr valign=\"middle\" align=\"center\"><td>";
    out += kCarriageReturn;
    out += "<table align=\"center\" border=\"0\">";
    // Every page has all its rows; cells past the last picture are left
    // out, so rows past it are an empty "<tr></tr>".
    int picture = page * perPage;
    // Picture numbers run on across rows. With perPage 12 and page 2 the first cell is picture 24,
    // and with pictureCount 30 only cells 24 to 29 are written.
    for (int row = 0; row < settings.rows; ++row) {
        out += "<tr>";
        for (int column = 0; column < settings.columns; ++column, ++picture) {
            if (picture < pictureCount)
                appendThumbnailCell(out, settings, picture);
        }
        out += "</tr>";
    }
    out += "</table></td></tr></table>";
    out += kCarriageReturn;

    if (settings.descriptionPosition == DescriptionPosition::Bottom)
        appendDescription(out, settings);

    out += "<center>";
    out += linkRow;
    out += "</center></body></html>";
    return out;
}

std::string overviewPage(const GallerySettings& settings, int pictureCount, int page)
{
    // Builds a fresh link row for this one page, so a whole gallery built this way pays for one
    // link row per page.
    return overviewPage(settings, pictureCount, page,
                        pageLinkRow(lastPageIndex(settings, pictureCount)));
}

} // namespace pf::gallery
