#pragma once
// Which named properties hold the place a photo was taken, wherever a file
// keeps them: XMP properties (exif:GPSLatitude, drone makers' own
// drone-dji:GpsLatitude, IPTC Extension's Iptc4xmpExt:LocationCreated and
// LocationShown, Darwin Core's dwc:decimalLatitude) and the text properties
// ImageMagick writes into PNG files ("exif:GPSLatitude"). The EXIF GPS
// directory is found by its tag (ExifLocation.h).
//
// Properties are told by their local name alone, whatever their namespace:
// every schema that holds a coordinate names it so, a prefix can be bound
// to any namespace, and several schemas exist in more than one version
// (Darwin Core under http://rs.tdwg.org/dwc/terms/ and ExifTool's
// http://rs.tdwg.org/dwc/index.htm). Place names without coordinates (a
// city, a country) are no position and stay.

#include <string_view>

namespace pf::imaging {

// Whether a property of this local name ("GPSLatitude", without a prefix)
// holds a position: every name that starts with "GPS" (the EXIF GPS
// directory's tags as XMP writes them, and drone makers' "GpsLatitude"),
// every name holding "Latitude" or "Longitude" (also DJI's "Longtitude"),
// IPTC Extension's LocationCreated and LocationShown, whose structures
// carry coordinates, and Darwin Core's verbatimCoordinates and footprintWKT;
// letter case aside.
bool isLocationPropertyName(std::string_view localName);

// The same for a qualified name ("exif:GPSLatitude", "Iptc4xmpExt:LocationShown")
// or a text key with its writer's prefix ("exif:GPSInfo"): the part after
// the last colon decides.
bool isLocationPropertyKey(std::string_view qualifiedName);

} // namespace pf::imaging
