/*
 * Decides whether a metadata property name refers to where a picture was taken, using tests on its
 * local name that ignore case. A qualified key is first reduced to the part after its last colon.
 */
#include "imaging/LocationProperties.h"

#include <algorithm>
#include <cctype>

namespace pf::imaging {

namespace {

bool equalIgnoringCase(char a, char b)
{
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
}

bool startsWith(std::string_view text, std::string_view start)
{
    return text.size() >= start.size() &&
           std::equal(start.begin(), start.end(), text.begin(), equalIgnoringCase);
}

bool holds(std::string_view text, std::string_view part)
{
    return std::search(text.begin(), text.end(), part.begin(), part.end(), equalIgnoringCase) !=
           text.end();
}

} // namespace

bool isLocationPropertyName(std::string_view localName)
{
    constexpr std::string_view kWholeNames[] = {
        "LocationCreated",     // IPTC Extension (Iptc4xmpExt)
        "LocationShown",       // IPTC Extension
        "verbatimCoordinates", // Darwin Core (dwc)
        "footprintWKT",        // Darwin Core: a shape of coordinates
    };
    constexpr std::string_view kParts[] = {"Latitude", "Longitude", "Longtitude"};
    // Any name starting with GPS in any case counts, so gpsAltitude matches as well as
    // GPSLatitude.
    if (startsWith(localName, "GPS"))
        return true;
    // Parts match anywhere in the name, including the spelling Longtitude.
    for (const std::string_view part : kParts)
        if (holds(localName, part))
            return true;
    for (const std::string_view name : kWholeNames)
        if (localName.size() == name.size() && startsWith(localName, name))
            return true;
    return false;
}

bool isLocationPropertyKey(std::string_view qualifiedName)
{
    // rfind takes the last colon, so exif:GPSLatitude is tested as GPSLatitude, and a name without
    // a colon is tested whole.
    const std::size_t colon = qualifiedName.rfind(':');
    return isLocationPropertyName(
        colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1));
}

} // namespace pf::imaging
