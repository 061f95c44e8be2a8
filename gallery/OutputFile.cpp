#include "gallery/OutputFile.h"

#include "files/CompareContent.h"
#include "files/ReplaceFile.h"

#include <cstdint>
#include <span>

namespace pf::gallery {

bool writeOutputFile(const std::string& path, std::string_view bytes)
{
    const std::span content(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    // holdsExactly never follows a link, and the replacement refuses one: a
    // link where an output file goes may lead out of the gallery.
    if (files::holdsExactly(path, content))
        return true;
    return files::replaceFileByRename(path, content).ok();
}

} // namespace pf::gallery
