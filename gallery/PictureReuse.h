#pragma once
// PictureReuse: which view pictures and thumbnails of the earlier build a
// rebuild keeps instead of decoding their sources again.
//
// A picture of the new list takes the two files of an earlier picture when
// the earlier build recorded the same source content and the same shaping
// settings for it (see PictureFingerprint.h) and both files are still as it
// wrote them. The earlier picture may have had another number (pictures
// were added, removed or moved before it): its files are then renamed.
// Each earlier picture serves one new picture at most; one with its own
// number is preferred, so a picture that did not move is not renamed.

#include "gallery/BuildRecord.h"
#include "gallery/GallerySettings.h"
#include "gallery/PictureFingerprint.h"
#include "gallery/PictureList.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pf::gallery {

struct PictureReuse {
    // Per picture of the new list: the number of the earlier picture whose
    // files it takes, or -1 when its files must be made.
    std::vector<int> earlier;
    // Per picture: its complete fingerprint when its files are taken.
    std::vector<std::optional<PictureFingerprint>> fingerprints;

    // The earlier record's names of the files that are taken
    // ("bilder/img3.jpg"), to be spared when the earlier output is removed.
    std::vector<std::string> takenFiles() const;
    // The pictures whose files must be made, in list order.
    std::vector<int> toMake() const;
};

// Decides for every picture of the list. Hashes the sources and checks the
// earlier files on `jobs` threads, calling keepAlive on this thread while it
// waits. Without a usable earlier picture it reads nothing and every picture
// is to be made.
PictureReuse planPictureReuse(const GallerySettings& settings, const PictureList& pictures,
                              const BuildRecord& earlier, int jobs,
                              const std::function<void()>& keepAlive);

// Gives the taken files their new numbers inside outputFolder's "bilder".
// The renames go through temporary names, so that pictures that swapped
// numbers do not overwrite each other. A picture whose files cannot be
// renamed is made instead (reuse is updated).
void moveTakenPictures(const std::string& outputFolder, PictureReuse& reuse);

} // namespace pf::gallery
