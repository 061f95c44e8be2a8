#pragma once
// Writing one whole output file of a gallery (a page, a carried picture).

#include <string>
#include <string_view>

namespace pf::gallery {

// Creates or replaces the file at path with exactly these bytes. A regular
// file that holds exactly these bytes already is left as it is (its time
// included), so a rebuild touches only what changed. Returns false when it
// could not be created or not be written completely, or when path is a
// symbolic link (never written through).
bool writeOutputFile(const std::string& path, std::string_view bytes);

} // namespace pf::gallery
