#include "imaging/heif/HeifEmbeddedMetadata.h"

#include "imaging/heif/HeifCodec.h"

#include <optional>
#include <utility>
#include <vector>

namespace pf::imaging {

void readHeifEmbeddedMetadata(std::span<const std::uint8_t> file, EmbeddedMetadata& metadata,
                              ProfileWanted profile)
{
    if (profile == ProfileWanted::No)
        return;
    // An empty profile still sets hasIccProfile, since the file holds one that could not be taken
    // out; nullopt leaves the metadata unchanged.
    if (std::optional<std::vector<std::uint8_t>> found = readHeifColourProfile(file)) {
        metadata.hasIccProfile = true;
        metadata.iccProfile = std::move(*found);
    }
}

} // namespace pf::imaging
