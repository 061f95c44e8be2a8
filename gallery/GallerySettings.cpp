/*
 * Maps the form's size choices to pixel widths, settles the page design when none is chosen, and
 * checks a settings snapshot field by field. The check stops at the first field out of range, so
 * its reason names that field.
 */
#include "gallery/GallerySettings.h"

#include "common/Reasons.h"

#include <cctype>
#include <string_view>

namespace pf::gallery {

int viewWidth(ViewSize size)
{
    switch (size) {
    case ViewSize::W400:
        return 400;
    case ViewSize::W640:
        return 640;
    case ViewSize::W800:
        return 800;
    case ViewSize::W1024:
        return 1024;
    // Original has no target width, so it falls through to the 0 below, meaning no scaling.
    case ViewSize::Original:
        break;
    }
    return 0;
}

int thumbWidth(ThumbSize size)
{
    switch (size) {
    case ThumbSize::W160:
        return 160;
    case ThumbSize::W120:
        return 120;
    case ThumbSize::W80:
        // W80 breaks to the 80 below, which also catches any value outside the enum.
        break;
    }
    return 80;
}

PageDesign pageDesignOf(const GallerySettings& settings)
{
    return settings.pageDesign.value_or(PageDesign::Modern);
}

namespace {

bool isColourText(std::string_view text)
{
    // Only "#" and exactly six hex digits of either case pass, as "#A0b1C2"; "#fff" fails on
    // length.
    if (text.size() != 7 || text[0] != '#')
        return false;
    for (const char c : text.substr(1)) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

bool inRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

} // namespace

Status checkGallerySettings(const GallerySettings& settings)
{
    // The folder must begin and end with "/": "/" alone passes, "out/" fails.
    if (settings.outputFolder.empty() || settings.outputFolder.front() != '/' ||
        settings.outputFolder.back() != '/')
        return fail(Reason::OutputFolderNotAbsolute);
    // Cast to int so that a value outside the declared enumerators is caught; the bounds match the
    // header's enum values.
    if (!inRange(static_cast<int>(settings.viewSize), 0, 4))
        return fail(Reason::ViewSizeOutOfRange);
    if (!inRange(static_cast<int>(settings.thumbSize), 0, 2))
        return fail(Reason::ThumbSizeOutOfRange);
    if (!inRange(static_cast<int>(settings.descriptionPosition), 0, 1))
        return fail(Reason::DescriptionPositionOutOfRange);
    if (!inRange(settings.descriptionFontSize, 1, 8))
        return fail(Reason::DescriptionSizeOutOfRange);
    if (!inRange(settings.borderWidth, 0, 5))
        return fail(Reason::BorderWidthOutOfRange);
    if (!inRange(settings.columns, 1, 10))
        return fail(Reason::ColumnsOutOfRange);
    if (!inRange(settings.rows, 1, 10))
        return fail(Reason::RowsOutOfRange);
    if (!inRange(settings.quality, 0, 10))
        return fail(Reason::QualityOutOfRange);
    if (!isColourText(settings.backgroundColour))
        return fail(Reason::BackgroundColourMalformed);
    if (!isColourText(settings.textColour))
        return fail(Reason::TextColourMalformed);
    // A path is demanded only when the sheet is used.
    if (settings.useStyleSheet && settings.styleSheetPath.empty())
        return fail(Reason::NoStyleSheet);
    return {};
}

} // namespace pf::gallery
