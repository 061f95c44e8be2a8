#pragma once
// The position in an XMP packet (its RDF in XML, as Adobe's XMP documents
// lay it out): every property LocationProperties.h names, as an element with
// all it holds, or as an attribute of a description.
//
// Blanking overwrites each with spaces in place, so the packet keeps its
// length: a packet inside a container (a HEIF item, a WebP chunk, a JPEG
// segment split in pieces) stays where it is, and whitespace between
// elements and attributes means nothing to an XML reader:
//
//   <exif:GPSLatitude>46,24.0N</exif:GPSLatitude>   ->   (as many spaces)
//   <rdf:Description exif:GPSLatitude='46,24.0N'>    ->   <rdf:Description                      >
//
// Pure: safe on any thread, reads and writes only inside the packet.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace pf::imaging {

// Blanks every position property in place; line breaks inside a blanked
// element stay. True when something was blanked.
bool blankXmpLocation(std::span<std::uint8_t> packet);

// The qualified name of a position property the packet holds, as an element
// ("<exif:GPSLatitude") or an attribute ("exif:GPSLatitude='"); nullopt
// when there is none. Read by the names alone, so that a packet that is no
// well-formed XML, which some readers take all the same, is judged too.
std::optional<std::string> xmpLocation(std::span<const std::uint8_t> packet);

} // namespace pf::imaging
