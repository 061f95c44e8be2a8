/*
 * Turns the paths given at start-up into absolute paths of one folder or of regular files, failing
 * on the first path that is neither.
 */
#include "app/StartPictures.h"

#include "common/Reasons.h"

#include <filesystem>

namespace pf::app {

Result<StartPictures> resolveStartPictures(const std::vector<std::string>& paths,
                                           const std::string& workingFolder)
{
    namespace fs = std::filesystem;
    StartPictures pictures;
    for (const std::string& given : paths) {
        // Empty and absolute paths stay as given; relative ones are joined to workingFolder.
        const fs::path path = given.empty() || given.front() == '/'
                                  ? fs::path(given)
                                  : fs::path(workingFolder) / given;
        std::string absolute = path.lexically_normal().string();
        // "pics/./a/" normalises to "pics/a/" and then loses its slash; "/" alone stays.
        if (absolute.size() > 1 && absolute.back() == '/')
            absolute.pop_back();
        std::error_code error;
        const fs::file_status status =
            given.empty() ? fs::file_status() : fs::status(absolute, error);
        if (fs::is_directory(status)) {
            // A folder is accepted only as the sole path.
            if (paths.size() != 1)
                return fail(Reason::FolderOpensAlone, given);
            pictures.folder = absolute;
        } else if (fs::is_regular_file(status)) {
            pictures.files.push_back(absolute);
        } else {
            return fail(Reason::NeitherPictureNorFolder, given);
        }
    }
    return pictures;
}

} // namespace pf::app
