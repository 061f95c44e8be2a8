#pragma once
// Copies of the source files ("Rohdaten") in the gallery's "roh" folder, so
// that each view page can offer its picture's original for download.

#include "gallery/GallerySettings.h"
#include "gallery/PictureList.h"

#include <string>
#include <vector>

namespace pf::gallery {

// The name of each picture's copy in "roh", one per row of the list; the
// copier and the view pages both take their names from here.
//
// Folder mode: the row's own file name (one folder holds no two equal names).
// SingleFiles mode: the file name of the row's path. Rows that name the same
// path share one copy. When different files have the same name, the first
// row keeps it and each later one gets "<stem>-<n><extension>" with the
// smallest n >= 2 that no other row uses, so no copy replaces another.
std::vector<std::string> rawCopyNames(const PictureList& list);

// One source file and the name of its copy in "roh".
struct RawCopy {
    std::string source; // full path
    std::string name;   // plain file name
};

// The copies a build makes, in the order made. Folder mode: every file
// directly in the source folder that matches kPicturePatterns, in their
// order, under its own name, also files left out of the list. SingleFiles mode:
// each listed file once, under its name from rawNames.
std::vector<RawCopy> rawCopies(const PictureList& list, const std::vector<std::string>& rawNames);

class BuildRecord;

// Whether the copy in the save folder's "roh" is the one record describes and
// still current: the record knows its content and copy stamps, it was made
// keeping or removing the position as settings ask now, and the copy (not
// followed through a link) and its source both still show the stamps.
// Neither file is read.
bool copyIsCurrent(const BuildRecord& record, const GallerySettings& settings, const RawCopy& copy);

// Copies the source files into outputFolder + "roh" (made when missing), as
// rawCopies lists them, except those the build's record shows current
// (copyIsCurrent). Existing copies are replaced by new files renamed over
// them, never written into (a symbolic link is not written through but
// counts as a failure). Without keepLocation a copy loses every position
// its source holds (imaging/LocationRemoval.h; the pixels stay as they are)
// and is read back once written: a source whose position cannot be
// removed, or a copy in which imaging/LocationScan.h still finds one, is
// not kept: a failure with its reason. The build's record, when there is
// one, then holds each copy's content (BuildRecord::fileContent) and
// stamps. Returns the paths that could not be written (the record's among
// them), empty when everything was copied; locationsRemoved, when given,
// counts the copies that lost a position and were read back clean.
std::vector<std::string> copyRawData(const GallerySettings& settings, const PictureList& list,
                                     const std::vector<std::string>& rawNames,
                                     int* locationsRemoved = nullptr);

} // namespace pf::gallery
