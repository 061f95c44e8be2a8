/*
 * Shows, turns and saves the picture of the selected list row. A click calls
 * previewSelectedPicture, which takes the picture from program.previewCache and queues the rows
 * next to it. "Drehen" calls rotatePreview, which records the row, path and angle it showed in
 * program.state.shownTurn. "Speichern" writes exactly that recorded turn. forgetTurnNoLongerShown
 * clears the record once the selection, the row's file or the chosen angle differ from it. Each of
 * the three preview handlers destroys kPreview before it shows a new one.
 */
#include "app/PreviewHandlers.h"

#include "app/ControlIds.h"
#include "app/PictureListHandlers.h"
#include "app/Wizard.h"
#include "gallery/TurnPictureFile.h"
#include "imaging/Orientation.h"

#include <string>
#include <utility>
#include <vector>

namespace pf::app {

using namespace controls;

namespace {

// Every preview picture is centred on this point of the client area.
constexpr int kPreviewCentreX = 537;
constexpr int kPreviewCentreY = 177;
// The preview control is created at this size and then takes its picture's.
constexpr int kPreviewControlSide = 180;

// The clockwise angle chosen in kRotationAngle: "90°", "180°", "270°".
int chosenAngle(const ui::Window& window)
{
    // Index 1 gives 180 and index 2 gives 270; any other index, a negative one included, gives 90.
    switch (window.selectedIndex(kRotationAngle)) {
    case 1:
        return 180;
    case 2:
        return 270;
    default:
        return 90;
    }
}

// kPreview made anew, showing picture centred on the preview centre.
void showPreview(ui::Window& window, const imaging::Image& picture)
{
    // The control's top-left is placed half the picture's size before the centre. A 200×150
    // picture starts at (437, 102). The control starts at 180×180 and then takes the picture's
    // size.
    const ui::Rect place{kPreviewCentreX - picture.width() / 2,
                         kPreviewCentreY - picture.height() / 2, kPreviewControlSide,
                         kPreviewControlSide};
    // The picture is set only when the control could be created; otherwise the area stays empty.
    if (window.createControl(kPreview, ui::ControlSpec(ui::ControlKind::Image, place)))
        window.setPicture(kPreview, picture);
}

} // namespace

void preparePreviewsAhead(Program& program, std::initializer_list<int> rows)
{
    std::vector<std::string> paths;
    // Rows outside [0, itemCount) are dropped. So on the first row, row - 1 = -1 is skipped, and
    // past the last row, row + 1 is skipped.
    for (int row : rows)
        if (row >= 0 && row < program.window.itemCount(kPictureList))
            paths.push_back(rowPicturePath(program, row));
    program.previewCache.prepareAhead(std::move(paths));
}

void previewSelectedPicture(Program& program)
{
    ui::Window& window = program.window;
    window.setEnabled(kRotate, true);
    window.setEnabled(kRotationAngle, true);
    // Without a selection, the handler returns before the old preview is destroyed, so it stays
    // shown.
    const int row = window.selectedIndex(kPictureList);
    if (row < 0)
        return;
    program.state.previewIndex = row;
    window.destroyControl(kPreview);
    // The untouched picture replaces a turned one.
    program.state.shownTurn.reset();
    window.setEnabled(kSaveRotated, false);

    // The cache's preview brings its turn source along, so a later "Drehen" on this row usually
    // finds it ready.
    const auto prepared =
        program.previewCache.take(rowPicturePath(program, row), PreviewParts::Preview);
    // Columns 2 and 3 are emptied when the header gave no size.
    window.setCell(kPictureList, row, 2,
                   prepared->size ? std::to_string(prepared->size->width) : "");
    window.setCell(kPictureList, row, 3,
                   prepared->size ? std::to_string(prepared->size->height) : "");
    if (prepared->preview.empty()) {
        // Too wide for the area, or not a picture that can be read.
        window.setVisible(kPreviewTooWide, true);
        program.state.previewVisible = false;
    } else {
        program.state.previewVisible = true;
        window.setVisible(kPreviewTooWide, false);
        showPreview(window, prepared->preview);
    }
    // The row below is passed first, so it is prepared before the row above.
    preparePreviewsAhead(program, {row + 1, row - 1});
}

void rotatePreview(Program& program)
{
    ui::Window& window = program.window;
    const int angle = chosenAngle(window);
    // The control is destroyed before the selection check, so "Drehen" with no row selected leaves
    // the area empty.
    window.destroyControl(kPreview);
    const int row = window.selectedIndex(kPictureList);
    if (row < 0)
        return;
    program.state.previewIndex = row;

    const std::string path = rowPicturePath(program, row);
    // A turn source is decoded even for a picture too wide to preview, so such a picture can still
    // be turned.
    const auto prepared = program.previewCache.take(path, PreviewParts::TurnSource);
    const imaging::Image turned =
        imaging::transformImage(prepared->turnSource, imaging::turnBy(angle));
    if (turned.empty()) {
        // Nothing to turn, so nothing to save either.
        window.setVisible(kPreviewTooWide, true);
        program.state.shownTurn.reset();
        window.setEnabled(kSaveRotated, false);
        return;
    }
    window.setVisible(kPreviewTooWide, false);
    showPreview(window, turned);
    // The path and angle recorded here, not those chosen later, are what saveRotatedPicture
    // writes.
    program.state.shownTurn = ApplicationState::ShownTurn{row, path, angle};
    window.setEnabled(kSaveRotated, true);
}

void saveRotatedPicture(Program& program)
{
    ui::Window& window = program.window;
    if (!program.state.shownTurn) {
        window.setEnabled(kSaveRotated, false);
        return;
    }
    if (!window.askYesNo(kSaveQuestionTitle, kSaveQuestionText))
        return;
    const ApplicationState::ShownTurn turn = *program.state.shownTurn;
    program.state.previewIndex = turn.row;
    const Result<gallery::TurnedFile> saved = gallery::turnPictureFile(turn.path, turn.angle);
    // The entry is forgotten before the result is checked, so the next take reads the file anew
    // whether or not it was written.
    program.previewCache.forget(turn.path);
    if (!saved) {
        window.showMessage(kErrorTitle,
                           std::string(kSaveFailedText) + "\r" + turn.path + "\r" + saved.error());
        return;
    }
    // The record is cleared only on success; after a failure "Speichern" stays enabled for another
    // try.
    program.state.shownTurn.reset();
    window.setEnabled(kSaveRotated, false);
}

void forgetTurnNoLongerShown(Program& program)
{
    const std::optional<ApplicationState::ShownTurn>& turn = program.state.shownTurn;
    if (!turn)
        return;
    const ui::Window& window = program.window;
    const int row = window.selectedIndex(kPictureList);
    // The row count is checked before rowPicturePath, so a row that has left the list is never
    // read.
    if (row == turn->row && row < window.itemCount(kPictureList) &&
        rowPicturePath(program, row) == turn->path && chosenAngle(window) == turn->angle)
        return;
    program.state.shownTurn.reset();
    program.window.setEnabled(kSaveRotated, false);
}

} // namespace pf::app
