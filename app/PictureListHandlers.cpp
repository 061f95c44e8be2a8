/*
 * Keeps the list control and ApplicationState in step. The two buttons ask the user, then hand the
 * answer to listPictureFolder or listPictureFiles, which reset mode, paths and rows before filling
 * them. In Folder mode the cells hold file names under state.sourceFolder. In SingleFiles mode
 * state.pictureFiles holds full paths parallel to the rows, so a removed row must take its path
 * along. rowPicturePath and pictureListFromForm read both back.
 */
#include "app/PictureListHandlers.h"

#include "app/ControlIds.h"
#include "app/FormHandlers.h"
#include "app/PreviewHandlers.h"
#include "gallery/PictureSources.h"

#include <optional>
#include <string>
#include <vector>

namespace pf::app {

using namespace controls;

namespace {

// Each row shows the file's name; its full path is the row's tooltip, so two
// files of the same name from different folders can be told apart.
void fillList(ui::Window& window, const gallery::PictureList& pictures)
{
    for (std::size_t row = 0; row < pictures.size(); ++row) {
        const int added =
            window.addRow(kPictureList, {std::string(gallery::entryFileName(pictures, row)),
                                         pictures.rows[row].sizeKb});
        window.setRowTooltip(kPictureList, added, gallery::entryPath(pictures, row));
    }
}

} // namespace

void scanPictureFolder(Program& program)
{
    ui::Window& window = program.window;
    const std::optional<std::string> chosen =
        window.chooseFolder(kFolderChooserTitle, startFolder());
    if (!chosen)
        return; // a cancelled chooser keeps the list the user had
    window.setVisible(kPreviewTooWide, false);
    listPictureFolder(program, *chosen);
}

void listPictureFolder(Program& program, std::string folder)
{
    program.state.sourceMode = gallery::SourceMode::Folder;
    program.state.pictureFiles.clear();
    program.window.clearRows(kPictureList);
    // For example, "/data/Bilder" becomes "/data/Bilder/", so sourceFolder plus a cell's name in
    // rowPicturePath gives a full path.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    program.state.sourceFolder = folder;
    // An empty folder still leaves Folder mode set, with an empty list and an empty sourceFolder.
    if (folder.empty())
        return;
    fillList(program.window, gallery::scanFolderPictures(folder));
    preparePreviewsAhead(program, {0, 1});
}

void addPictureFiles(Program& program)
{
    const ui::FileFilter filter{
        std::string(kPicturesFilterLabel),
        {std::begin(gallery::kPicturePatterns), std::end(gallery::kPicturePatterns)}};
    const std::vector<std::string> chosen = program.window.chooseFiles(kPickPicturesTitle, filter);
    if (chosen.empty())
        return; // a cancelled chooser keeps the list the user had
    listPictureFiles(program, chosen);
}

void listPictureFiles(Program& program, const std::vector<std::string>& files)
{
    program.state.sourceMode = gallery::SourceMode::SingleFiles;
    program.state.pictureFiles.clear();
    program.window.clearRows(kPictureList);
    if (files.empty())
        return;
    const gallery::PictureList pictures = gallery::pictureListFromFiles(files);
    // The names are taken in the order pictureListFromFiles returns them, the same order fillList
    // adds rows in, because rowPicturePath indexes pictureFiles by row.
    for (const gallery::PictureEntry& entry : pictures.rows)
        program.state.pictureFiles.push_back(entry.name);
    fillList(program.window, pictures);
    preparePreviewsAhead(program, {0, 1});
}

void removeSelectedPicture(Program& program)
{
    const int selected = program.window.selectedIndex(kPictureList);
    if (selected < 0)
        return;
    program.window.removeRow(kPictureList, selected);
    std::vector<std::string>& files = program.state.pictureFiles;
    // In Folder mode pictureFiles was cleared by listPictureFolder, so only the row is removed.
    if (static_cast<std::size_t>(selected) < files.size())
        files.erase(files.begin() + selected);
}

std::string rowPicturePath(const Program& program, int row)
{
    const ApplicationState& state = program.state;
    // An index outside pictureFiles falls back to the row's first cell. For example, in Folder
    // mode sourceFolder "/data/Bilder/" and cell "a.jpg" give "/data/Bilder/a.jpg".
    if (state.sourceMode == gallery::SourceMode::SingleFiles && row >= 0 &&
        static_cast<std::size_t>(row) < state.pictureFiles.size())
        return state.pictureFiles[static_cast<std::size_t>(row)];
    const std::string name = program.window.cell(kPictureList, row, 0);
    return state.sourceMode == gallery::SourceMode::Folder ? state.sourceFolder + name : name;
}

gallery::PictureList pictureListFromForm(const Program& program)
{
    const ui::Window& window = program.window;
    gallery::PictureList pictures;
    pictures.sourceMode = program.state.sourceMode;
    if (pictures.sourceMode == gallery::SourceMode::Folder)
        pictures.sourceFolder = program.state.sourceFolder;
    const int count = window.itemCount(kPictureList);
    // A negative count reserves nothing, and the loop below then adds no row.
    pictures.rows.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    // A row's name is its file's name in Folder mode, its full path in
    // SingleFiles mode.
    for (int row = 0; row < count; ++row)
        pictures.rows.push_back(
            {pictures.sourceMode == gallery::SourceMode::Folder ? window.cell(kPictureList, row, 0)
                                                                : rowPicturePath(program, row),
             window.cell(kPictureList, row, 1), window.cell(kPictureList, row, 2),
             window.cell(kPictureList, row, 3)});
    return pictures;
}

} // namespace pf::app
