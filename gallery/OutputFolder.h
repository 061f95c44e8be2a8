#pragma once
// Preparing the output folder of a build: finding an earlier gallery,
// refusing to empty a folder that holds the build's own source pictures,
// removing the old tree and making the new folders.

#include "gallery/GallerySettings.h"
#include "gallery/PictureList.h"

#include <optional>
#include <string>
#include <vector>

namespace pf::gallery {

// True when outputFolder holds an entry (file or folder) named exactly
// "bilder", "html" or "roh"; "Bilder" or "HTML" do not count.
bool hasEarlierOutput(const std::string& outputFolder);

// The first of the folders a build empties ("html", "bilder", "roh" below
// outputFolder) that holds one of the source pictures, a linked path
// resolved; nullopt when none does. In Folder mode the whole source folder
// counts, since the source-file copies take all its pictures.
std::optional<std::string> sourceFolderInsideOutput(const std::string& outputFolder,
                                                    const PictureList& pictures);

// Empties the old tree: for "html", "bilder" and "roh" in this order, the
// files directly in the folder are deleted, then the folder itself;
// sub-folders are not entered. Missing folders are no error.
void removeEarlierOutput(const std::string& outputFolder);

// Makes outputFolder with every missing parent, then its "bilder" and "html"
// folders. Returns the folders that could not be made (empty on success).
std::vector<std::string> makeOutputFolders(const std::string& outputFolder);

} // namespace pf::gallery
