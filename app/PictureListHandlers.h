#pragma once
// The picture list (kPictureList): filled from a folder (kOpenFolder) or from
// picked files (kAddPictures), shortened by the Delete key, and read back
// as the PictureList of a build. The list control itself holds the rows; the
// mode and the folder live in the ApplicationState.

#include "app/Program.h"
#include "gallery/PictureList.h"

#include <string>
#include <string_view>
#include <vector>

namespace pf::app {

inline constexpr std::string_view kPickPicturesTitle = "Wählen Sie einige Dateien aus";
inline constexpr std::string_view kPicturesFilterLabel = "Jpeg,Bitmap,Png,WebP,Heic und Avif";

// kOpenFolder: Folder mode, kPreviewTooWide hidden, the list emptied, then the
// folder chooser; the chosen folder's entries that match
// gallery::kPicturePatterns fill the list with their sizes in KB. A cancelled
// chooser leaves the list empty and sourceFolder empty.
void scanPictureFolder(Program& program);

// kAddPictures: SingleFiles mode, the list emptied, then a chooser for
// several pictures, filtered by gallery::kPicturePatterns; each chosen file
// becomes a row holding its full path and its size in KB, in the chooser's
// order.
void addPictureFiles(Program& program);

// What the two buttons do once their chooser has answered, also used for
// pictures named at start-up: the list emptied and filled from folder (a path
// ending in "/" or not; empty lists nothing) or from files (full paths, in
// their order), in the mode that goes with it.
void listPictureFolder(Program& program, std::string folder);
void listPictureFiles(Program& program, const std::vector<std::string>& files);

// The Delete key: removes the selected row; nothing without a selection.
void removeSelectedPicture(Program& program);

// The rows of the list with the mode and folder they came from, as a build
// reads them (in SingleFiles mode the folder is empty).
gallery::PictureList pictureListFromForm(const Program& program);

} // namespace pf::app
