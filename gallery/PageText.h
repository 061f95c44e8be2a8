#pragma once
// Pieces shared by the two page kinds. Pages are HTML 4.01 Transitional as
// older browsers read it; their bytes are fixed to the byte (line ends
// included), so the writers below append exactly what they are given.

#include <string>
#include <string_view>

namespace pf::gallery::detail {

inline constexpr std::string_view kCarriageReturn = "\r";
inline constexpr std::string_view kLineEnd = "\r\n";

inline constexpr std::string_view kDoctype =
    "<!doctype html public \"-//W3C//DTD HTML 4.01 Transitional//EN\">";

// The five meta lines of every page's head, in their order.
inline constexpr std::string_view kMetaLines[] = {
    "<meta name=\"author\" content=\"Jonas Brenner\">",
    "<meta name=\"generator\" content=\"Pictureforge2005\">",
    "<meta name=\"description\" content=\"Bilder-Galerie\">",
    "<meta name=\"language\" content=\"de\">",
    "<meta name=\"keywords\" "
    "content=\"Gallery,Galerie,Pictureforge,Pic,Jpg,Jpeg,Png,Bmp,Generator\">",
};

// Appends text and CR LF, as a page line is written.
inline void appendLine(std::string& page, std::string_view text)
{
    page += text;
    page += kLineEnd;
}

// A user's text as a page carries it: ASCII as it stands (markup included,
// so users may format their description), every other character as a
// numeric character reference, readable whatever charset a server announces.
std::string userText(std::string_view utf8);

} // namespace pf::gallery::detail
