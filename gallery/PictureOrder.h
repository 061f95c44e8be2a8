#pragma once
// The order of a gallery's pictures by the date each was taken: the EXIF
// DateTimeOriginal, with its offset from UTC where the camera wrote one,
// else the file's modification time; pictures taken at the same second
// stand by file name. Two cameras' photos of one day so come out as the
// day went, whatever their file names.

#include "gallery/PictureList.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pf::gallery {

// Seconds since 1970-01-01 UTC of an EXIF date ("2026:07:01 12:00:00") with
// its offset ("+02:00", "-05:30"); without a usable offset the time is taken
// as this machine's local time, as a camera's clock usually is. nullopt for
// a date that is not one (empty, "0000:00:00 00:00:00", malformed).
std::optional<std::int64_t> exifSeconds(std::string_view date, std::string_view offset);

// The rows of the list, as list indices, ordered by taken[row] (seconds),
// then by file name without regard to case, then as listed.
std::vector<int> dateOrder(const PictureList& pictures, const std::vector<std::int64_t>& taken);

// The list with its rows in the given order (list indices).
PictureList reordered(const PictureList& pictures, const std::vector<int>& order);

} // namespace pf::gallery
