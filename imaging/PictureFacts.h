#pragma once
// What a picture file says about itself beside its pixels and how to show
// them: its title and when it was taken, read with exiv2 from EXIF, XMP and
// IPTC (JPEG, PNG, WebP; for HEIF exiv2 decodes the EXIF and XMP blocks that
// libheif hands out, so a HEIF file is read whole). Safe on any thread.

#include <cstdint>
#include <span>
#include <string>

namespace pf::imaging {

struct PictureFacts {
    // UTF-8, trimmed; empty when the file names none. The first of XMP
    // dc:title, XMP dc:description, EXIF ImageDescription and the IPTC
    // caption that holds more than blanks or a camera's stock text ("SONY
    // DSC", "OLYMPUS DIGITAL CAMERA").
    std::string title;
    // EXIF DateTimeOriginal as written ("2026:07:01 12:00:00"), and its
    // OffsetTimeOriginal ("+02:00"); empty when missing.
    std::string dateTaken;
    std::string dateOffset;
};

// Reads the facts from a file's bytes, or from the start of them: a reader
// that runs out of bytes gives what it found before. Never fails: a file
// without metadata, or one exiv2 cannot read, has no facts.
PictureFacts readPictureFacts(std::span<const std::uint8_t> file);

} // namespace pf::imaging
