/*
 * Derives a row's full path and file name from its stored name and the list's source mode. Both
 * use at(), so a row out of range throws std::out_of_range.
 */
#include "gallery/PictureList.h"

namespace pf::gallery {

std::string entryPath(const PictureList& list, std::size_t row)
{
    const std::string& name = list.rows.at(row).name;
    if (list.sourceMode == SourceMode::SingleFiles)
        return name;
    return list.sourceFolder + name;
}

std::string_view entryFileName(const PictureList& list, std::size_t row)
{
    const std::string_view name = list.rows.at(row).name;
    if (list.sourceMode == SourceMode::Folder)
        return name;
    const std::size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

} // namespace pf::gallery
