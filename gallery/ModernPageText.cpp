/*
 * Builds the text pieces the modern pages share: escaping, direction isolation, the description's
 * line breaks, the gallery's name, the head up to its style sheet links, and the srcset of a
 * picture and its twin. isolatedText, descriptionHtml and modernHead pass user text through
 * escapedText.
 */
#include "gallery/ModernPageText.h"

#include "common/TextEncoding.h"
#include "gallery/OutputTree.h"

#include <array>
#include <charconv>

namespace pf::gallery::detail {

std::string escapedText(std::string_view utf8)
{
    std::string escaped;
    escaped.reserve(utf8.size());
    // Working byte by byte is enough: every byte of a multibyte UTF-8 character is 0x80 or above,
    // so none matches the four ASCII cases.
    for (const char c : utf8) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return text::toCharacterReferences(escaped);
}

std::string isolatedText(std::string_view utf8)
{
    return "<bdi>" + escapedText(utf8) + "</bdi>";
}

std::string isolatedTitleText(std::string_view utf8)
{
    return "\xE2\x81\xA8" + std::string(utf8) + "\xE2\x81\xA9"; // U+2068 ... U+2069
}

std::string descriptionHtml(std::string_view utf8)
{
    std::string html;
    std::size_t start = 0;
    // The <= lets a trailing line break end in an empty line and lets empty text give one empty
    // line: a, CR LF, b gives a<br>b, and a with a final LF gives a<br>.
    while (start <= utf8.size()) {
        std::size_t end = utf8.find('\n', start);
        if (end == std::string_view::npos)
            end = utf8.size();
        std::string_view line = utf8.substr(start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        // Every line but the first follows a <br>.
        if (start > 0)
            html += "<br>";
        html += escapedText(line);
        start = end + 1;
    }
    return html;
}

std::string galleryName(const GallerySettings& settings)
{
    return settings.title.empty() ? std::string("Galerie") : settings.title;
}

std::string modernHead(const GallerySettings& settings, std::string_view title,
                       std::string_view stylePrefix)
{
    std::string head = "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                       "<meta name=\"generator\" content=\"Pictureforge\">\n<title>";
    head += escapedText(title);
    head += "</title>\n";
    if (!settings.description.empty()) {
        // One line: each line break (CR LF, or a lone CR or LF) a blank.
        std::string flat;
        // The CR of a CR LF pair is dropped so the pair gives one blank: a, CR LF, b becomes "a
        // b".
        for (std::size_t i = 0; i < settings.description.size(); ++i) {
            const char c = settings.description[i];
            if (c == '\r' && i + 1 < settings.description.size() &&
                settings.description[i + 1] == '\n')
                continue;
            flat += c == '\r' || c == '\n' ? ' ' : c;
        }
        head += "<meta name=\"description\" content=\"";
        head += escapedText(flat);
        head += "\">\n";
    }
    head += "<link rel=\"stylesheet\" href=\"";
    head += stylePrefix;
    head += kModernStyleName;
    head += "\">\n";
    if (settings.useStyleSheet) {
        head += "<link rel=\"stylesheet\" href=\"";
        head += stylePrefix;
        head += kStyleSheetName;
        head += "\">\n";
    }
    return head;
}

std::string srcsetAttribute(std::string_view picture, PixelSize size, std::string_view twin,
                            PixelSize twinSize)
{
    std::string density = "2";
    // Only a known width and a twin not exactly twice as wide need a worked density; with either
    // width 0 the twin counts as 2x.
    if (size.width > 0 && twinSize.width > 0 && twinSize.width != 2 * size.width) {
        if (twinSize.width <= size.width)
            return {};
        // Four decimals: the browser's width of the twin is then within a
        // hundredth of a pixel of the picture's.
        std::array<char, 32> text{};
        // E.g. 1000 and 1360 pixels: ratio 1.36, written "1.3600", trimmed to "1.36"; 3000 gives
        // "3.0000" and then "3".
        const double ratio = static_cast<double>(twinSize.width) / size.width;
        const auto written = std::to_chars(text.data(), text.data() + text.size(), ratio,
                                           std::chars_format::fixed, 4);
        density.assign(text.data(), written.ptr);
        // The fixed format always writes a point, so trimming zeros stops there at the latest.
        while (density.back() == '0')
            density.pop_back();
        if (density.back() == '.')
            density.pop_back();
    }
    std::string attribute = " srcset=\"";
    attribute.append(picture).append(" 1x, ").append(twin).append(" ").append(density);
    attribute += "x\"";
    return attribute;
}

} // namespace pf::gallery::detail
