#include "imaging/LocationScan.h"

#include "imaging/FormatTable.h"
#include "imaging/LocationProperties.h"
#include "imaging/MetadataBlocks.h"
#include "imaging/XmpLocation.h"
#include "imaging/detail/Exiv2Access.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <string_view>

namespace pf::imaging {

namespace {

using Found = std::optional<std::string>;

// A packet with no end is read this far at most: beyond, the bytes are
// likely picture data, in which a position's name would be found by chance.
constexpr std::size_t kMostUnendedPacket = std::size_t{1} << 20;

// Every XMP packet in the bytes, from its opening element to its closing
// one, in whatever block or box it lies.
Found xmpAnywhere(std::span<const std::uint8_t> file)
{
    const std::string_view bytes(reinterpret_cast<const char*>(file.data()), file.size());
    constexpr std::pair<std::string_view, std::string_view> kPackets[] = {
        {"<x:xmpmeta", "</x:xmpmeta>"},
        {"<x:xapmeta", "</x:xapmeta>"},
        {"<rdf:RDF", "</rdf:RDF>"},
    };
    for (const auto& [open, close] : kPackets) {
        // The next packet is looked for behind this one: what lies inside
        // was read with it, and every byte is read once.
        std::size_t end = 0;
        for (std::size_t at = bytes.find(open); at != std::string_view::npos;
             at = bytes.find(open, end)) {
            end = bytes.find(close, at);
            end = end == std::string_view::npos ? std::min(bytes.size(), at + kMostUnendedPacket)
                                                : end + close.size();
            if (Found name = xmpLocation(file.subspan(at, end - at)))
                return "XMP: " + *name;
        }
    }
    return std::nullopt;
}

// Whether an exiv2 XMP key ("Xmp.iptcExt.LocationCreated[1]/Iptc4xmpExt:City")
// names a position property at any step of its path.
bool isLocationXmpKey(const std::string& key)
{
    std::string_view path(key);
    for (int dots = 0; dots < 2; ++dots) { // "Xmp." and the prefix
        const std::size_t dot = path.find('.');
        if (dot == std::string_view::npos)
            return false;
        path.remove_prefix(dot + 1);
    }
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        std::string_view step = path.substr(0, slash);
        step = step.substr(0, step.find('['));
        if (!step.starts_with('?') && isLocationPropertyKey(step))
            return true;
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return false;
}

Result<Found> exiv2Location(std::span<const std::uint8_t> file)
{
    const auto lock = detail::lockExiv2();
    std::string reason;
    try {
        // A file exiv2 does not know as a format that carries metadata (a
        // bitmap, an icon) holds nothing it reads.
        int type = Exiv2::ImageType::none;
        try {
            type = Exiv2::ImageFactory::getType(file.data(), static_cast<long>(file.size()));
        } catch (...) {
            type = Exiv2::ImageType::none;
        }
        if (type == Exiv2::ImageType::none)
            return Found();
        Exiv2::Image::AutoPtr image =
            Exiv2::ImageFactory::open(file.data(), static_cast<long>(file.size()));
        if (!image.get())
            return Found();
        image->readMetadata();
        for (const Exiv2::Exifdatum& datum : image->exifData())
            if (datum.groupName() == "GPSInfo" || datum.tagName() == "GPSTag")
                return Found("exiv2: " + datum.key());
        for (const Exiv2::Xmpdatum& datum : image->xmpData())
            if (isLocationXmpKey(datum.key()))
                return Found("exiv2: " + datum.key());
        return Found();
    } catch (const std::exception& error) {
        reason = error.what();
    } catch (...) {
        reason = "unbekannter Fehler";
    }
    return fail("exiv2: " + reason);
}

} // namespace

Result<std::optional<std::string>> findLocation(std::span<const std::uint8_t> file)
{
    if (const Result<const FormatRow*> row = formatRowOf(file); row && (*row)->locationBlocks) {
        const Result<std::vector<MetadataBlock>> blocks = (*row)->locationBlocks(file);
        if (!blocks)
            return fail(blocks.error());
        for (const MetadataBlock& block : *blocks)
            if (Found name = blockLocation(block))
                return Found(block.where + ": " + *name);
    }
    if (Found name = xmpAnywhere(file))
        return name;
    return exiv2Location(file);
}

} // namespace pf::imaging
