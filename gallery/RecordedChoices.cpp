/*
 * Reads and writes the gallery line of a build record. recordedDesign takes the design from its
 * "pages" field. galleryChoices writes that field and "order" back, so a rebuild passed through
 * withSettledDesign keeps the recorded design.
 */
#include "gallery/RecordedChoices.h"

namespace pf::gallery {

namespace {

constexpr std::string_view kPagesKey = "pages";
constexpr std::string_view kOrderKey = "order";

} // namespace

PageDesign recordedDesign(const BuildRecord* earlier)
{
    if (!earlier)
        return PageDesign::Modern;
    const std::optional<std::string> pages =
        earlier->gallery ? earlier->gallery->field(kPagesKey) : std::nullopt;
    // A record without a gallery line, or with any "pages" value but "modern", counts as Classic.
    return pages && *pages == "modern" ? PageDesign::Modern : PageDesign::Classic;
}

GallerySettings withSettledDesign(GallerySettings settings, const BuildRecord* earlier)
{
    if (!settings.pageDesign)
        settings.pageDesign = recordedDesign(earlier);
    return settings;
}

PictureRecord galleryChoices(const GallerySettings& settings)
{
    PictureRecord line;
    line.setField(kPagesKey, pageDesignOf(settings) == PageDesign::Modern ? "modern" : "classic");
    line.setField(kOrderKey, settings.order == PictureOrder::Date ? "date" : "name");
    return line;
}

} // namespace pf::gallery
