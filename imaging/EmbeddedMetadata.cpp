/*
 * Finds the format table row for the file's bytes and lets that row's reader fill the metadata;
 * both public functions share one helper and differ only in whether the profile is gathered.
 */
#include "imaging/EmbeddedMetadata.h"

#include "imaging/FormatTable.h"

#include <new>

namespace pf::imaging {

namespace {

EmbeddedMetadata readMetadata(std::span<const std::uint8_t> file, ProfileWanted profile)
{
    EmbeddedMetadata metadata;
    const Result<const FormatRow*> row = formatRowOf(file);
    // An unknown format or a row without a reader yields the defaults: orientation 1 and no
    // profile.
    if (!row || !(*row)->readMetadata)
        return metadata;
    // Only allocation failure is caught; hasIccProfile and orientation keep whatever the reader
    // had set.
    try {
        (*row)->readMetadata(file, metadata, profile);
    } catch (const std::bad_alloc&) {
        metadata.iccProfile.clear(); // a profile that does not fit counts as damaged
    }
    return metadata;
}

} // namespace

EmbeddedMetadata readEmbeddedMetadata(std::span<const std::uint8_t> file)
{
    return readMetadata(file, ProfileWanted::Yes);
}

int readOrientation(std::span<const std::uint8_t> file)
{
    return readMetadata(file, ProfileWanted::No).orientation;
}

} // namespace pf::imaging
