#include "gallery/PictureFingerprint.h"

namespace pf::gallery {

namespace {

std::optional<files::FileFingerprint> fileFingerprintField(const PictureRecord& record,
                                                           std::string_view key)
{
    const std::string* text = record.field(key);
    return text ? files::fingerprintFromText(*text) : std::nullopt;
}

} // namespace

files::ContentHash pictureShape(const GallerySettings& settings)
{
    const std::string shape = "coder=" + std::to_string(kPictureCoderVersion) +
                              " view=" + std::to_string(static_cast<int>(settings.viewSize)) +
                              " thumbnail=" + std::to_string(static_cast<int>(settings.thumbSize)) +
                              " keep-small=" + (settings.keepSmallPictures ? "1" : "0") +
                              " quality=" + std::to_string(settings.quality);
    return files::hashText(shape);
}

void storeFingerprint(PictureRecord& record, const PictureFingerprint& fingerprint)
{
    record.setField("source", files::fingerprintToText(fingerprint.source));
    record.setField("shape", files::hashToHex(fingerprint.shape));
    record.setField("view", files::fingerprintToText(fingerprint.view));
    record.setField("thumbnail", files::fingerprintToText(fingerprint.thumbnail));
    const auto stamp = [&](std::string_view key, const std::optional<files::FileStamp>& value) {
        if (value)
            record.setField(key, files::fileStampToText(*value));
    };
    stamp("source-stamp", fingerprint.sourceStamp);
    stamp("view-stamp", fingerprint.viewStamp);
    stamp("thumbnail-stamp", fingerprint.thumbnailStamp);
}

std::optional<PictureFingerprint> loadFingerprint(const PictureRecord& record)
{
    const auto source = fileFingerprintField(record, "source");
    const auto view = fileFingerprintField(record, "view");
    const auto thumbnail = fileFingerprintField(record, "thumbnail");
    const std::string* shapeText = record.field("shape");
    if (!source || !view || !thumbnail || !shapeText)
        return std::nullopt;
    const Result<files::ContentHash> shape = files::hashFromHex(*shapeText);
    if (!shape)
        return std::nullopt;
    // A stamp that is missing or unreadable only means reading the file.
    const auto stamp = [&](std::string_view key) -> std::optional<files::FileStamp> {
        const std::string* text = record.field(key);
        return text ? files::fileStampFromText(*text) : std::nullopt;
    };
    return PictureFingerprint{*source,
                              *shape,
                              *view,
                              *thumbnail,
                              stamp("source-stamp"),
                              stamp("view-stamp"),
                              stamp("thumbnail-stamp")};
}

} // namespace pf::gallery
