#include "imaging/LocationRemoval.h"

#include "imaging/detail/Exiv2Access.h"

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
        return std::optional<std::vector<std::uint8_t>>(std::move(bytes));
    } catch (const std::exception& error) {
        reason = error.what();
    } catch (...) {
        reason = "unbekannter Fehler";
    }
    return fail("Die Ortsangaben konnten nicht entfernt werden (exiv2: " + reason + ")");
}

} // namespace pf::imaging
