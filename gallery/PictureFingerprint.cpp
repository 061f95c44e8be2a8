/*
 * Stores a picture's fingerprint as text fields of its build-record line and reads it back.
 * pictureShape hashes the settings that shape the made files into one value. storeFingerprint
 * always writes source, shape, view and thumbnail, and writes the stamps, the 2x twins and the
 * sizes only when present. loadFingerprint requires the first four and treats the rest as
 * optional. The private parsers turn "<w>x<h>" and "<view>,<thumbnail>" text back into sizes.
 */
#include "gallery/PictureFingerprint.h"

namespace pf::gallery {

namespace {

// A missing field and one that fingerprintFromText rejects both come back as nullopt.
std::optional<files::FileFingerprint> fileFingerprintField(const PictureRecord& record,
                                                           std::string_view key)
{
    const std::optional<std::string> text = record.field(key);
    return text ? files::fingerprintFromText(*text) : std::nullopt;
}

std::string sizeText(PixelSize size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

std::optional<PixelSize> sizeFromText(std::string_view text)
{
    PixelSize size;
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos)
        return std::nullopt;
    const auto number = [](std::string_view digits, int& value) {
        // Each side takes 1 to 9 digits and must be above 0, so its value stays within 999,999,999
        // and fits an int. "640x480" gives 640 by 480, while "0x480", "x480" and "64ax480" give
        // nullopt.
        if (digits.empty() || digits.size() > 9)
            return false;
        value = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
        }
        return value > 0;
    };
    if (!number(text.substr(0, x), size.width) || !number(text.substr(x + 1), size.height))
        return std::nullopt;
    return size;
}

std::optional<PictureSizes> sizesFromText(std::string_view text)
{
    // Splits at the first comma: "640x480,160x120" gives a view of 640 by 480 and a thumbnail of
    // 160 by 120. A missing comma or one bad side rejects both.
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    const std::optional<PixelSize> view = sizeFromText(text.substr(0, comma));
    const std::optional<PixelSize> thumbnail = sizeFromText(text.substr(comma + 1));
    if (!view || !thumbnail)
        return std::nullopt;
    return PictureSizes{*view, *thumbnail};
}

} // namespace

files::ContentHash pictureShape(const GallerySettings& settings)
{
    // A change to the coder version, either size, keep-small, the quality or whether the design is
    // modern gives another text and so another hash, and earlier files then no longer match.
    const std::string shape = "coder=" + std::to_string(kPictureCoderVersion) +
                              " view=" + std::to_string(static_cast<int>(settings.viewSize)) +
                              " thumbnail=" + std::to_string(static_cast<int>(settings.thumbSize)) +
                              " keep-small=" + (settings.keepSmallPictures ? "1" : "0") +
                              " quality=" + std::to_string(settings.quality) +
                              (pageDesignOf(settings) == PageDesign::Modern ? " sharp=2" : "");
    return files::hashText(shape);
}

void storeFingerprint(PictureRecord& record, const PictureFingerprint& fingerprint)
{
    record.setField("source", files::fingerprintToText(fingerprint.source));
    record.setField("shape", files::hashToHex(fingerprint.shape));
    record.setField("view", files::fingerprintToText(fingerprint.view));
    record.setField("thumbnail", files::fingerprintToText(fingerprint.thumbnail));
    // An unset stamp writes no field, so a later load reads it as unknown.
    const auto stamp = [&](std::string_view key, const std::optional<files::FileStamp>& value) {
        if (value)
            record.setField(key, files::fileStampToText(*value));
    };
    stamp("source-stamp", fingerprint.sourceStamp);
    stamp("view-stamp", fingerprint.viewStamp);
    stamp("thumbnail-stamp", fingerprint.thumbnailStamp);
    // The twins' fields are written together, so loadFingerprint finds all three it needs for
    // them, or none.
    if (fingerprint.sharp) {
        record.setField("view-2x", files::fingerprintToText(fingerprint.sharp->view));
        record.setField("thumbnail-2x", files::fingerprintToText(fingerprint.sharp->thumbnail));
        stamp("view-2x-stamp", fingerprint.sharp->viewStamp);
        stamp("thumbnail-2x-stamp", fingerprint.sharp->thumbnailStamp);
        record.setField("sizes-2x", sizeText(fingerprint.sharp->sizes.view) + "," +
                                        sizeText(fingerprint.sharp->sizes.thumbnail));
    }
    if (fingerprint.sizes)
        record.setField("sizes", sizeText(fingerprint.sizes->view) + "," +
                                     sizeText(fingerprint.sizes->thumbnail));
}

std::optional<PictureFingerprint> loadFingerprint(const PictureRecord& record)
{
    const auto source = fileFingerprintField(record, "source");
    const auto view = fileFingerprintField(record, "view");
    const auto thumbnail = fileFingerprintField(record, "thumbnail");
    const std::optional<std::string> shapeText = record.field("shape");
    // If any of the four core fields is missing, or the shape is not valid hex, the whole
    // fingerprint is unreadable.
    if (!source || !view || !thumbnail || !shapeText)
        return std::nullopt;
    const Result<files::ContentHash> shape = files::hashFromHex(*shapeText);
    if (!shape)
        return std::nullopt;
    // A stamp that is missing or unreadable only means reading the file.
    const auto stamp = [&](std::string_view key) -> std::optional<files::FileStamp> {
        const std::optional<std::string> text = record.field(key);
        return text ? files::fileStampFromText(*text) : std::nullopt;
    };
    PictureFingerprint fingerprint{*source,
                                   *shape,
                                   *view,
                                   *thumbnail,
                                   stamp("source-stamp"),
                                   stamp("view-stamp"),
                                   stamp("thumbnail-stamp"),
                                   std::nullopt,
                                   std::nullopt};
    // Twins whose sizes are not recorded (an earlier program's) are made
    // again: the pages could not name their density.
    const auto sharpView = fileFingerprintField(record, "view-2x");
    const auto sharpThumbnail = fileFingerprintField(record, "thumbnail-2x");
    const std::optional<std::string> sharpSizesText = record.field("sizes-2x");
    const std::optional<PictureSizes> sharpSizes =
        sharpSizesText ? sizesFromText(*sharpSizesText) : std::nullopt;
    // Twins are kept only when all three of their fields read back; one bad field drops them all.
    if (sharpView && sharpThumbnail && sharpSizes)
        fingerprint.sharp = SharpTwins{*sharpView, *sharpThumbnail, stamp("view-2x-stamp"),
                                       stamp("thumbnail-2x-stamp"), *sharpSizes};
    // Malformed sizes leave sizes unset, while the rest of the fingerprint is still returned.
    if (const std::optional<std::string> sizes = record.field("sizes"))
        fingerprint.sizes = sizesFromText(*sizes);
    return fingerprint;
}

} // namespace pf::gallery
