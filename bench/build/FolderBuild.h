#pragma once
// The build a benchmark measures, as its child processes run it.

#include "gallery/GallerySettings.h"

#include <cstddef>
#include <optional>
#include <string>

namespace pf::bench {

// Builds a gallery of the first `count` ".jpg" pictures of folder (ending
// with "/"), by name, into output at quality (0..10): every file anew (full)
// or reusing what an earlier build there left, in the given page design
// (unset: the gallery's own, modern for a new one). Returns 0 when it was
// built without problems, 1 otherwise (the messages go to stderr).
int buildFolderGallery(const std::string& folder, const std::string& output, std::size_t count,
                       int jobs, int quality, bool full,
                       std::optional<gallery::PageDesign> design = std::nullopt);

} // namespace pf::bench
