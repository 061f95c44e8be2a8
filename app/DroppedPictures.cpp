/*
 * Turns a drop's paths into one listing call. A lone folder goes to listPictureFolder as if it had
 * been chosen; any other mix is flattened into picture files for listPictureFiles, which replaces
 * the list's rows.
 */
#include "app/DroppedPictures.h"

#include "app/ControlIds.h"
#include "app/PictureListHandlers.h"
#include "files/DirectoryListing.h"
#include "gallery/PictureSources.h"

#include <filesystem>
#include <system_error>

namespace pf::app {

using namespace controls;

namespace {

bool isPictureName(std::string_view name)
{
    for (const char* pattern : gallery::kPicturePatterns)
        if (files::matchesPattern(name, pattern))
            return true;
    return false;
}

} // namespace

void addDroppedPictures(Program& program, const std::vector<std::string>& paths)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // The error_code overloads make a missing or unreadable path count as no folder and no file,
    // instead of throwing.
    if (paths.size() == 1 && fs::is_directory(paths.front(), error)) {
        program.window.setVisible(kPreviewTooWide, false);
        listPictureFolder(program, paths.front());
        return;
    }
    std::vector<std::string> pictures;
    for (const std::string& path : paths) {
        // A dropped folder adds each entry scanFolderPictures reports whose path is a regular
        // file; a loose file must also match a picture pattern.
        if (fs::is_directory(path, error)) {
            const gallery::PictureList inside = gallery::scanFolderPictures(path);
            for (std::size_t row = 0; row < inside.size(); ++row)
                if (fs::is_regular_file(gallery::entryPath(inside, row), error))
                    pictures.push_back(gallery::entryPath(inside, row));
        } else if (fs::is_regular_file(path, error) &&
                   isPictureName(fs::path(path).filename().string())) {
            pictures.push_back(path);
        }
    }
    // Returning here leaves the rows, mode and paths untouched, because listPictureFiles would
    // clear the list first.
    if (pictures.empty()) {
        program.window.showMessage(kNoDroppedPicturesTitle, kNoDroppedPicturesText);
        return;
    }
    listPictureFiles(program, pictures);
}

} // namespace pf::app
