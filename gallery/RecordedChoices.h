#pragma once
// The choices of a whole gallery that its record keeps (its "gallery" line,
// see BuildRecord.h), so that a rebuild follows the design the gallery has
// unless the user chooses another.

#include "gallery/BuildRecord.h"
#include "gallery/GallerySettings.h"

namespace pf::gallery {

// The design of the gallery that earlier names: the recorded one; Classic
// for a record of an older program (its galleries had no other); Modern
// without a record (a new gallery).
PageDesign recordedDesign(const BuildRecord* earlier);

// settings with its design settled: the chosen one, else recordedDesign.
GallerySettings withSettledDesign(GallerySettings settings, const BuildRecord* earlier);

// The record's gallery line for settings (their design settled).
PictureRecord galleryChoices(const GallerySettings& settings);

} // namespace pf::gallery
