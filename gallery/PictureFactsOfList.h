#pragma once
// The facts (title, date taken) of every picture of a list, as the modern
// pages and the order by date need them, read from the start of each file
// on worker threads.

#include "gallery/BuildRecord.h"
#include "gallery/PictureList.h"
#include "imaging/PictureFacts.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace pf::gallery {

// Metadata stands in front of the pixels in the formats exiv2 reads; this
// much of a file is read for it (a larger EXIF block gives what it holds
// before this point).
inline constexpr std::size_t kFactsBytes = std::size_t{512} << 10;

struct ListedFacts {
    imaging::PictureFacts facts;
    // Seconds since 1970 UTC: when it was taken (see PictureOrder.h), else
    // the file's modification time, else 0 (a file that cannot be read).
    std::int64_t taken = 0;
};

// One entry per row of pictures, on `jobs` threads; keepAlive is called on
// this thread while it waits. A file whose stamp is one the earlier record
// holds facts for (see storeFacts) is not read: its facts are the recorded
// ones.
std::vector<ListedFacts> readListedFacts(const PictureList& pictures, int jobs,
                                         const std::function<void()>& keepAlive,
                                         const BuildRecord* earlier = nullptr);

// Writes the facts into a record's picture line, beside its source stamp
// ("source-stamp", see PictureFingerprint.h): "title=<text>" and
// "taken=<seconds>".
void storeFacts(PictureRecord& record, const ListedFacts& facts);

} // namespace pf::gallery
