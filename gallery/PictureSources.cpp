#include "gallery/PictureSources.h"

#include "files/DirectoryListing.h"
#include "files/FileOperations.h"

#include <cmath>
#include <cstdio>

namespace pf::gallery {

std::string sizeInKb(std::int64_t bytes)
{
    // The size travels through single precision twice, as the list always
    // showed it; a byte count above 2^24 may therefore round.
    const float asFloat = static_cast<float>(bytes);
    const auto rounded = static_cast<std::int64_t>(std::nearbyint(asFloat));
    const float kilobytes = static_cast<float>(static_cast<float>(rounded) / 1024.0f);
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(kilobytes));
    return text;
}

PictureList scanFolderPictures(const std::string& folder)
{
    PictureList list;
    list.sourceMode = SourceMode::Folder;
    list.sourceFolder = (!folder.empty() && folder.back() == '/') ? folder : folder + '/';
    for (const char* pattern : kPicturePatterns) {
        for (const files::DirectoryEntry& entry :
             files::listDirectory(list.sourceFolder, pattern, files::DanglingLinks::List)) {
            PictureEntry row;
            row.name = entry.name;
            // A link whose picture is gone is listed like a missing file,
            // so the user sees it instead of losing it silently.
            row.sizeKb = sizeInKb(entry.dangling      ? -1
                                  : entry.isDirectory ? -2
                                                      : static_cast<std::int64_t>(entry.size));
            list.rows.push_back(std::move(row));
        }
    }
    return list;
}

PictureList pictureListFromFiles(const std::vector<std::string>& paths)
{
    PictureList list;
    list.sourceMode = SourceMode::SingleFiles;
    for (const std::string& path : paths) {
        PictureEntry row;
        row.name = path;
        row.sizeKb = sizeInKb(files::fileSizeByName(path));
        list.rows.push_back(std::move(row));
    }
    return list;
}

} // namespace pf::gallery
