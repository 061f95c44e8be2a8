#pragma once
// Writing one whole output file of a gallery (a page, a carried picture).

#include <string>
#include <string_view>

namespace pf::gallery {

// Creates or replaces the file at path with exactly these bytes. Returns
// false when it could not be created or not be written completely, or when
// path is a symbolic link (never written through).
bool writeOutputFile(const std::string& path, std::string_view bytes);

} // namespace pf::gallery
