/*
 * Writes one picture's view page as HTML, line by line, into a single string. A table filling the
 * window centres the picture. The description can sit above or below it, rules can frame it, and
 * links lead to the next and previous view pages and to the overview page. Helpers in the
 * anonymous namespace build the font, rule and anchor openings from the settings, and viewPage
 * decides which parts appear from the picture's position among pictureCount.
 */
#include "gallery/ViewPage.h"

#include "common/TextEncoding.h"
#include "gallery/OutputTree.h"
#include "gallery/PageText.h"

namespace pf::gallery {

using detail::appendLine;

namespace {

// Opens a font tag with the description size. beforeColour closes the size quote and starts the
// colour attribute, so size 3 with the top variant gives font size="3" color= followed by the text
// colour.
std::string fontOpening(const GallerySettings& settings, std::string_view beforeColour)
{
    std::string text = "<font size=\"";
    text += std::to_string(settings.descriptionFontSize);
    text += beforeColour;
    text += settings.textColour;
    text += "\">";
    return text;
}

// The rule drawn as a line: the CSS colour follows the text colour, the
// border stays blue.
std::string ruleLine(const GallerySettings& settings)
{
    std::string line = "<hr  style=\"color:";
    line += settings.textColour;
    line += ";border:2px solid blue\" width=\"100%\" size=\"5\" align=\"center\">";
    return line;
}

// Only opens the anchor; each caller writes the matching closing tag itself.
std::string link(std::string_view target)
{
    std::string text = "<a href=\"";
    text += target;
    text += "\">";
    return text;
}

} // namespace

std::string viewPage(const GallerySettings& settings, int pictureCount, int picture,
                     std::string_view rawName)
{
    // With 5 pictures, picture 0 is first and gets no back arrow. Picture 4 is last and gets no
    // forward link, because last means picture >= pictureCount - 1.
    const bool first = picture < 1;
    const bool last = picture >= pictureCount - 1;
    const bool hasDescription = settings.descriptionOnAllPages && !settings.description.empty();
    const std::string description = hasDescription ? detail::userText(settings.description) : "";
    const std::string number = std::to_string(picture);

    std::string out;
    // A size guess only: percent-encoding may turn each byte of rawName into three.
    out.reserve(1536 + 2 * description.size() + rawName.size() * 3);

    appendLine(out, detail::kDoctype);
    appendLine(out, "<html>");
    appendLine(out, "<head>");
    if (settings.useStyleSheet)
        appendLine(out, "<link rel=\"stylesheet\" type=\"text/css\" href=\"../html/style.css\">");
    for (const std::string_view meta : detail::kMetaLines)
        appendLine(out, meta);
    appendLine(out, "<title>Bildnummer:" + number + "</title>");
    appendLine(out, "</head>");
    appendLine(out, "<body bgcolor=\"" + settings.backgroundColour + "\">");
    appendLine(out, "<table border=\"0\" height=\"100%\" width=\"100%\">");
    appendLine(out, "<tr  valign=\"middle\">");
    appendLine(out, "<td align=\"center\">");

    // The top description takes a table row of its own, and the picture then moves to a new cell
    // of half the height.
    if (hasDescription && settings.descriptionPosition == DescriptionPosition::Top) {
        appendLine(out, fontOpening(settings, "\" color=\"") + description + "</font>");
        appendLine(out, "</td></tr>");
        appendLine(out, "<tr><td height=\"50%\" align=\"center\">");
    }

    if (settings.ruleAbove) {
        if (settings.ruleAsImage)
            appendLine(out, "<image src=\"hr.jpg\" width=\"100%\" height=\"7\"><br><br>");
        else
            appendLine(out, ruleLine(settings) + "<br>");
    }

    // Clicking the picture leads to the next view page; the anchor opened here is closed right
    // after the img line.
    if (!last)
        appendLine(out, link(viewPageName(picture + 1)));
    appendLine(out, "<img src=\"" + viewPictureName(picture) + "\" border=\"" +
                        std::to_string(settings.borderWidth) + "\" alt=\"Bild " + number +
                        "\"><br>");
    if (!last) {
        appendLine(out, "</a>");
        if (settings.includeRawData) {
            appendLine(out, "<br><a href=\"../roh/" + text::percentEncodePathSegment(rawName) +
                                "\">Orginal Downloaden</a>");
        }
    }

    if (settings.ruleBelow) {
        if (settings.ruleAsImage)
            appendLine(out, "<br><image src=\"hr.jpg\" width=\"100%\" height=\"7\">");
        else
            appendLine(out, "<br>" + ruleLine(settings));
    }

    // pageOfPicture picks the overview page that holds this picture's thumbnail.
    appendLine(out, "<br><a href=\"../html/" + overviewPageName(pageOfPicture(settings, picture)) +
                        "\"><img src=\"vorsch.gif\" border=\"0\"></a>");
    out += "<br><center>";
    if (!first) {
        appendLine(out, link(viewPageName(picture - 1)));
        out += "<img src=\"zurueck.gif\" border=\"0\">";
        appendLine(out, "</a>&nbsp;&nbsp;&nbsp;");
    }
    if (!last) {
        appendLine(out, link(viewPageName(picture + 1)));
        appendLine(out, "<img src=\"vor.gif\" border=\"0\">");
        appendLine(out, "</a>");
    }
    appendLine(out, "</center>");
    appendLine(out, "</td></tr>");

    if (hasDescription && settings.descriptionPosition == DescriptionPosition::Bottom) {
        appendLine(out, "<tr><td align=\"center\">");
        // No blank before "color" here, unlike the description above.
        appendLine(out, fontOpening(settings, "\"color=\"") + description + "</font>");
        appendLine(out, "</td></tr>");
    }

    appendLine(out, "</table>");
    appendLine(out, "</body>");
    appendLine(out, "</html>");
    return out;
}

} // namespace pf::gallery
