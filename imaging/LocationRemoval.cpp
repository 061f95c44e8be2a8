#include "imaging/LocationRemoval.h"

#include "imaging/ImageFormat.h"
#include "imaging/detail/Exiv2Access.h"
#include "imaging/heif/HeifCodec.h"

#include <exiv2/exiv2.hpp>

#include <string>

namespace pf::imaging {

namespace {

bool isExifLocation(const Exiv2::Exifdatum& datum)
{
    return datum.groupName() == "GPSInfo" || datum.key() == "Exif.Image.GPSTag";
}

bool isXmpLocation(const Exiv2::Xmpdatum& datum)
{
    return datum.groupName() == "exif" && datum.tagName().rfind("GPS", 0) == 0;
}

// Whether an EXIF block (with or without "Exif\0\0" or libheif's offset in
// front) points to a GPS directory from its first directory (TIFF 6.0
// section 2; Exif 2.32 section 4.6.3, tag 0x8825), or cannot be read.
bool exifHasLocation(std::span<const std::uint8_t> block)
{
    std::size_t start = 0;
    while (start + 8 <= block.size() && !((block[start] == 'I' && block[start + 1] == 'I' &&
                                           block[start + 2] == 42 && block[start + 3] == 0) ||
                                          (block[start] == 'M' && block[start + 1] == 'M' &&
                                           block[start + 2] == 0 && block[start + 3] == 42)))
        ++start;
    if (start + 8 > block.size() || start > 16)
        return true; // no TIFF header where one belongs: assume the worst
    const std::span<const std::uint8_t> tiff = block.subspan(start);
    const bool little = tiff[0] == 'I';
    const auto read = [&](std::size_t at, int bytes) -> std::uint32_t {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            const std::uint32_t byte = tiff[at + static_cast<std::size_t>(i)];
            value |= little ? byte << (8 * i) : byte << (8 * (bytes - 1 - i));
        }
        return value;
    };
    const std::size_t directory = read(4, 4);
    if (directory + 2 > tiff.size())
        return true;
    const std::size_t entries = read(directory, 2);
    for (std::size_t entry = 0; entry < entries; ++entry) {
        const std::size_t at = directory + 2 + entry * 12;
        if (at + 12 > tiff.size())
            return true;
        if (read(at, 2) == 0x8825)
            return true;
    }
    return false;
}

// For HEIF, which exiv2 cannot write: nullopt when it holds no position,
// else why the copy cannot be made without one.
Result<std::optional<std::vector<std::uint8_t>>>
heifWithoutLocation(std::span<const std::uint8_t> file)
{
    const auto blocks = readHeifMetadataBlocks(file);
    if (!blocks)
        return fail("Die Metadaten der HEIF-Datei konnten nicht gelesen werden");
    for (const std::vector<std::uint8_t>& block : *blocks) {
        const std::string_view text(reinterpret_cast<const char*>(block.data()), block.size());
        const bool xmp = text.find("<x:xmpmeta") != std::string_view::npos ||
                         text.find("<rdf:RDF") != std::string_view::npos;
        if (xmp ? text.find("GPS") != std::string_view::npos : exifHasLocation(block))
            return fail(
                "Aus HEIF-Dateien kann die Ortsangabe nicht entfernt werden; mit „Ortsangaben "
                "behalten“ wird die Datei mit ihr kopiert");
    }
    return std::optional<std::vector<std::uint8_t>>();
}

template <typename Data, typename Match> int eraseAll(Data& data, Match matches)
{
    int erased = 0;
    for (auto it = data.begin(); it != data.end();) {
        if (matches(*it)) {
            it = data.erase(it);
            ++erased;
        } else {
            ++it;
        }
    }
    return erased;
}

} // namespace

Result<std::optional<std::vector<std::uint8_t>>> withoutLocation(std::span<const std::uint8_t> file)
{
    if (const Result<ImageFormat> format = sniffImageFormat(file);
        format && *format == ImageFormat::Heif)
        return heifWithoutLocation(file);
    const auto lock = detail::lockExiv2();
    std::string reason;
    try {
        // A file exiv2 does not know as a format that carries metadata (BMP,
        // ICO, a few bytes that are no picture) holds no position it or a
        // viewer would find.
        int type = Exiv2::ImageType::none;
        try {
            type = Exiv2::ImageFactory::getType(file.data(), static_cast<long>(file.size()));
        } catch (...) {
            type = Exiv2::ImageType::none;
        }
        if (type == Exiv2::ImageType::none)
            return std::optional<std::vector<std::uint8_t>>();
        Exiv2::Image::AutoPtr image =
            Exiv2::ImageFactory::open(file.data(), static_cast<long>(file.size()));
        if (!image.get())
            return fail("Das Format der Datei ist unbekannt");
        image->readMetadata();
        int erased = eraseAll(image->exifData(), isExifLocation);
        erased += eraseAll(image->xmpData(), isXmpLocation);
        if (erased == 0)
            return std::optional<std::vector<std::uint8_t>>();
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        const long size = io.size();
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        io.seek(0, Exiv2::BasicIo::beg);
        if (size > 0 && io.read(bytes.data(), size) != size)
            return fail("Die neue Datei konnte nicht gelesen werden");
        // exiv2 keeps what it cannot place in a damaged directory: only a
        // file read back without a position leaves here.
        Exiv2::Image::AutoPtr written =
            Exiv2::ImageFactory::open(bytes.data(), static_cast<long>(bytes.size()));
        written->readMetadata();
        if (eraseAll(written->exifData(), isExifLocation) != 0 ||
            eraseAll(written->xmpData(), isXmpLocation) != 0)
            return fail("Die Ortsangaben konnten nicht vollständig entfernt werden");
        return std::optional<std::vector<std::uint8_t>>(std::move(bytes));
    } catch (const std::exception& error) {
        reason = error.what();
    } catch (...) {
        reason = "unbekannter Fehler";
    }
    return fail("Die Ortsangaben konnten nicht entfernt werden (exiv2: " + reason + ")");
}

} // namespace pf::imaging
