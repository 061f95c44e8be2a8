#pragma once
// Writing one whole output file of a gallery (a page, a carried picture).

#include <string>
#include <string_view>

namespace pf::gallery {

// Puts a file with exactly these bytes at path: a new file, renamed over an
// earlier one (files/ReplaceFile.h), so that a visitor never reads half a
// page and a hard-link snapshot of the gallery keeps its own bytes. A regular
// file that holds exactly these bytes already is left as it is (its time
// included), so a rebuild touches only what changed. Returns false when it
// could not be written, when path is a symbolic link (never written
// through), or when its owner may not write the earlier file.
bool writeOutputFile(const std::string& path, std::string_view bytes);

} // namespace pf::gallery
