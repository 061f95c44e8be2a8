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
inline constexpr std::string_view kPicturesFilterLabel =
    "Bilder (JPEG, PNG, BMP, WebP, HEIC, AVIF)";

// kOpenFolder: the folder chooser; once a folder is chosen, Folder mode,
// kPreviewTooWide hidden, and the folder's entries that match
// gallery::kPicturePatterns replace the list, with their sizes in KB. A
// cancelled chooser changes nothing: list, mode and folder stay.
void scanPictureFolder(Program& program);

// kAddPictures: a chooser for several pictures, filtered by
// gallery::kPicturePatterns; the chosen files replace the list in SingleFiles
// mode, each a row with its file name and size in KB, in the chooser's order.
// A cancelled chooser changes nothing.
void addPictureFiles(Program& program);

// Every row shows its file's name, with the full path as the row's tooltip.
// What the two buttons do once their chooser has answered, also used for
// pictures named at start-up: the list emptied and filled from folder (a path
// ending in "/" or not; empty lists nothing) or from files (full paths, in
// their order), in the mode that goes with it.
void listPictureFolder(Program& program, std::string folder);
void listPictureFiles(Program& program, const std::vector<std::string>& files);

// The Delete key: removes the selected row; nothing without a selection.
void removeSelectedPicture(Program& program);

// The full path of a list row's picture. The list shows file names: in
// Folder mode the path is sourceFolder and the name, in SingleFiles mode the
// path kept for the row in pictureFiles.
std::string rowPicturePath(const Program& program, int row);

// The rows of the list with the mode and folder they came from, as a build
// reads them (in SingleFiles mode the folder is empty and a row's name is
// its full path).
gallery::PictureList pictureListFromForm(const Program& program);

} // namespace pf::app
