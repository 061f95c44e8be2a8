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

void fillList(ui::Window& window, const gallery::PictureList& pictures)
{
    for (const gallery::PictureEntry& entry : pictures.rows)
        window.addRow(kPictureList, {entry.name, entry.sizeKb});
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
    program.window.clearRows(kPictureList);
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    program.state.sourceFolder = folder;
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
    program.window.clearRows(kPictureList);
    if (files.empty())
        return;
    fillList(program.window, gallery::pictureListFromFiles(files));
    preparePreviewsAhead(program, {0, 1});
}

void removeSelectedPicture(Program& program)
{
    const int selected = program.window.selectedIndex(kPictureList);
    if (selected >= 0)
        program.window.removeRow(kPictureList, selected);
}

gallery::PictureList pictureListFromForm(const Program& program)
{
    const ui::Window& window = program.window;
    gallery::PictureList pictures;
    pictures.sourceMode = program.state.sourceMode;
    if (pictures.sourceMode == gallery::SourceMode::Folder)
        pictures.sourceFolder = program.state.sourceFolder;
    const int count = window.itemCount(kPictureList);
    pictures.rows.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int row = 0; row < count; ++row)
        pictures.rows.push_back(
            {window.cell(kPictureList, row, 0), window.cell(kPictureList, row, 1),
             window.cell(kPictureList, row, 2), window.cell(kPictureList, row, 3)});
    return pictures;
}

} // namespace pf::app
