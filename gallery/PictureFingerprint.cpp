#include "gallery/PictureFingerprint.h"

#include <charconv>

namespace pf::gallery {

namespace {

std::string fileField(const files::FileFingerprint& file)
{
    return files::hashToHex(file.hash) + '-' + std::to_string(file.size);
}

std::optional<files::FileFingerprint> parseFileField(const std::string* text)
{
    if (!text || text->size() < 18 || (*text)[16] != '-')
        return std::nullopt;
    const Result<files::ContentHash> hash =
        files::hashFromHex(std::string_view(*text).substr(0, 16));
    std::uint64_t size = 0;
    const char* begin = text->data() + 17;
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(begin, end, size);
    if (!hash || error != std::errc() || stop != end)
        return std::nullopt;
    return files::FileFingerprint{*hash, size};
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
    record.setField("source", fileField(fingerprint.source));
    record.setField("shape", files::hashToHex(fingerprint.shape));
    record.setField("view", fileField(fingerprint.view));
    record.setField("thumbnail", fileField(fingerprint.thumbnail));
}

std::optional<PictureFingerprint> loadFingerprint(const PictureRecord& record)
{
    const auto source = parseFileField(record.field("source"));
    const auto view = parseFileField(record.field("view"));
    const auto thumbnail = parseFileField(record.field("thumbnail"));
    const std::string* shapeText = record.field("shape");
    if (!source || !view || !thumbnail || !shapeText)
        return std::nullopt;
    const Result<files::ContentHash> shape = files::hashFromHex(*shapeText);
    if (!shape)
        return std::nullopt;
    return PictureFingerprint{*source, *shape, *view, *thumbnail};
}

} // namespace pf::gallery
