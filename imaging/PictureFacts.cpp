/*
 * Reads a picture's title and capture date with exiv2. For HEIF, the EXIF and XMP blocks that
 * libheif hands out are decoded into empty metadata sets; for every other file, exiv2 opens the
 * bytes itself. The title is the first of four candidates, in a fixed order, that is neither blank
 * nor a camera's stock text; the date and its offset are read from EXIF as written. Exiv2 is used
 * only while the lock is held, and an exception leaves the facts gathered so far.
 */
#include "imaging/PictureFacts.h"

#include "common/TextEncoding.h"
#include "imaging/ImageFormat.h"
#include "imaging/detail/Exiv2Access.h"
#include "imaging/heif/HeifCodec.h"

#include <exiv2/exiv2.hpp>

#include <array>
#include <string_view>

namespace pf::imaging {

namespace {

std::string trimmed(std::string_view text)
{
    constexpr std::string_view kBlank = " \t\r\n";
    // A text of blanks only gives an empty string, which the title loop skips.
    const std::size_t first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos)
        return {};
    // EXIF ASCII fields often end in NUL padding.
    std::string_view inner = text.substr(first);
    // Only the end loses NULs: "  SONY DSC\0\0" becomes "SONY DSC".
    while (!inner.empty() &&
           (kBlank.find(inner.back()) != std::string_view::npos || inner.back() == '\0'))
        inner.remove_suffix(1);
    return std::string(inner);
}

// Texts cameras write into ImageDescription when the user wrote nothing.
bool isStockText(std::string_view text)
{
    // Texts are matched exactly and case-sensitively after trimming, hence both spellings of
    // "default".
    static constexpr std::array<std::string_view, 6> kStock = {
        "OLYMPUS DIGITAL CAMERA", "SONY DSC", "DIGITAL CAMERA", "Default", "default", "DCIM"};
    for (const std::string_view stock : kStock)
        if (text == stock)
            return true;
    return false;
}

// An XMP language alternative's default entry (or its only one).
std::string langAlt(const Exiv2::XmpData& xmp, const char* key)
{
    const auto found = xmp.findKey(Exiv2::XmpKey(key));
    if (found == xmp.end())
        return {};
    // Any other type, such as plain text written where a language alternative belongs, is read as
    // text.
    if (found->typeId() == Exiv2::langAlt) {
        const auto& value = static_cast<const Exiv2::LangAltValue&>(found->value());
        if (const auto entry = value.value_.find("x-default"); entry != value.value_.end())
            return entry->second;
        // Without an x-default entry, the first entry in the value's own order is taken.
        if (!value.value_.empty())
            return value.value_.begin()->second;
        return {};
    }
    return found->toString();
}

template <typename Data, typename Key> std::string plain(const Data& data, const char* key)
{
    const auto found = data.findKey(Key(key));
    return found == data.end() ? std::string() : found->toString();
}

// The EXIF and XMP of a HEIF file, which exiv2 does not find in every HEIF
// file itself: libheif hands out the blocks, exiv2 decodes them.
void decodeHeifMetadata(std::span<const std::uint8_t> file, Exiv2::ExifData& exif,
                        Exiv2::XmpData& xmp)
{
    const auto blocks = readHeifMetadataBlocks(file);
    // When libheif gives no blocks, nothing is decoded and the facts stay empty.
    if (!blocks)
        return;
    for (const std::vector<std::uint8_t>& block : *blocks) {
        const std::string_view text(reinterpret_cast<const char*>(block.data()), block.size());
        // A block holding an XMP opening element is read as XMP and never as EXIF.
        if (text.find("<x:xmpmeta") != std::string_view::npos ||
            text.find("<rdf:RDF") != std::string_view::npos) {
            Exiv2::XmpParser::decode(xmp, std::string(text));
            continue;
        }
        // An EXIF block starts with the offset of its TIFF header.
        if (block.size() < 4)
            continue;
        // The four bytes are a big-endian count of the bytes between them and the TIFF header. For
        // example, 00 00 00 06 followed by "Exif\0\0" gives offset 10, where the header starts. An
        // offset at or beyond the block's end skips the block.
        const std::size_t offset = 4 + (std::size_t{block[0]} << 24 | std::size_t{block[1]} << 16 |
                                        std::size_t{block[2]} << 8 | std::size_t{block[3]});
        if (offset < block.size())
            Exiv2::ExifParser::decode(exif, block.data() + offset,
                                      static_cast<std::uint32_t>(block.size() - offset));
    }
}

} // namespace

PictureFacts readPictureFacts(std::span<const std::uint8_t> file)
{
    PictureFacts facts;
    if (file.empty())
        return facts;
    // A file whose format cannot be told is still offered to exiv2, which may know it.
    const Result<ImageFormat> format = sniffImageFormat(file);
    const auto lock = detail::lockExiv2();
    try {
        Exiv2::ExifData exif;
        Exiv2::XmpData xmp;
        Exiv2::IptcData iptc;
        if (format && *format == ImageFormat::Heif) {
            decodeHeifMetadata(file, exif, xmp);
        } else {
            Exiv2::Image::AutoPtr image =
                Exiv2::ImageFactory::open(file.data(), static_cast<long>(file.size()));
            if (!image.get())
                return facts;
            image->readMetadata();
            exif = image->exifData();
            xmp = image->xmpData();
            iptc = image->iptcData();
        }
        // Only the EXIF and IPTC texts pass through decodeUtf8OrWindows1252, so either encoding of
        // them ends as UTF-8; the XMP texts are taken as they are.
        const std::string candidates[] = {
            langAlt(xmp, "Xmp.dc.title"),
            langAlt(xmp, "Xmp.dc.description"),
            text::decodeUtf8OrWindows1252(
                plain<Exiv2::ExifData, Exiv2::ExifKey>(exif, "Exif.Image.ImageDescription")),
            text::decodeUtf8OrWindows1252(
                plain<Exiv2::IptcData, Exiv2::IptcKey>(iptc, "Iptc.Application2.Caption")),
        };
        for (const std::string& candidate : candidates) {
            std::string title = trimmed(candidate);
            if (!title.empty() && !isStockText(title)) {
                facts.title = std::move(title);
                break;
            }
        }
        facts.dateTaken =
            trimmed(plain<Exiv2::ExifData, Exiv2::ExifKey>(exif, "Exif.Photo.DateTimeOriginal"));
        facts.dateOffset =
            trimmed(plain<Exiv2::ExifData, Exiv2::ExifKey>(exif, "Exif.Photo.OffsetTimeOriginal"));
    } catch (...) {
        // exiv2 throws for files it cannot read (and for a truncated
        // metadata block): what was found until then stands.
    }
    return facts;
}

} // namespace pf::imaging
