#pragma once
// GallerySettings: the snapshot of every option a gallery build uses, taken
// once when the build starts and never changed while it runs. The defaults
// are those the form shows when the program starts (and those of the command
// line).

#include "common/Result.h"

#include <optional>
#include <string>

namespace pf::gallery {

// The width of the view pictures, as the form's size list offers it.
enum class ViewSize { W400 = 0, W640 = 1, W800 = 2, W1024 = 3, Original = 4 };

// The width of the thumbnails.
enum class ThumbSize { W160 = 0, W120 = 1, W80 = 2 };

enum class DescriptionPosition { Top = 0, Bottom = 1 };

// How the pages look. Classic: the HTML 4.01 tables galleries always had,
// byte for byte. Modern: responsive pages for phones and wide screens, with
// pictures in 1x and 2x and captions from the pictures' own titles.
enum class PageDesign { Classic = 0, Modern = 1 };

// The order of the pictures in the gallery: the list's (file names), or the
// date each was taken, ties by name.
enum class PictureOrder { Name = 0, Date = 1 };

// Target width in pixels of a view picture; 0 for Original (no scaling).
int viewWidth(ViewSize size);

// Target width in pixels of a thumbnail.
int thumbWidth(ThumbSize size);

struct GallerySettings {
    // User texts, UTF-8. The description's line breaks are CR LF. Both are
    // written into the pages as they stand for ASCII (markup included), with
    // every other character as a numeric character reference.
    std::string title;
    std::string description;

    // Absolute folder that receives "bilder", "html" and "roh"; ends with "/".
    std::string outputFolder;

    ViewSize viewSize = ViewSize::W400;
    ThumbSize thumbSize = ThumbSize::W160;
    DescriptionPosition descriptionPosition = DescriptionPosition::Top;
    bool descriptionOnAllPages = false;
    int descriptionFontSize = 1; // HTML font size 1..8
    int borderWidth = 0;         // border attribute of every picture, 0..5
    bool keepSmallPictures = true;
    bool ruleAbove = true;
    bool ruleBelow = true;
    bool ruleAsImage = false;
    int columns = 4; // 1..10
    int rows = 6;    // 1..10
    int quality = 7; // JPEG quality 0..10

    // Colours as "#" and six hexadecimal digits, red, green, blue.
    std::string backgroundColour = "#ffffff";
    std::string textColour = "#000000";

    // The chosen style sheet; it is copied and linked only with useStyleSheet.
    std::string styleSheetPath;
    bool useStyleSheet = false;

    bool includeRawData = false; // copy the source files into "roh"
    bool publish = false;        // upload "bilder" and "html" after the build

    // Unset: the design of the gallery already in the save folder (its
    // record), Modern for a new one. The build settles it before it writes.
    std::optional<PageDesign> pageDesign;
    PictureOrder order = PictureOrder::Name;
    // Keep the GPS position in the copies in "roh"; without it they lose it.
    bool keepLocation = false;
};

// The design the pages get: the chosen one, Modern when none is chosen.
PageDesign pageDesignOf(const GallerySettings& settings);

// Checks the ranges above and the form of the colour texts and the output
// folder; the reason names the first field that is out of range.
Status checkGallerySettings(const GallerySettings& settings);

} // namespace pf::gallery
