/*
 * Moves the form between its two steps. goToStep2 checks the picture list and the save folder text
 * before switching, and goBackToStep1 switches back. showStep1 and showStep2 walk the shared
 * control table, show or hide each row by its step, and record the current step in program.step.
 */
#include "app/Wizard.h"

#include "app/ControlIds.h"
#include "app/ControlTable.h"
#include "app/MainWindow.h"

#include <string>

namespace pf::app {

using namespace controls;

OutputFolderCheck checkOutputFolderText(std::string_view text)
{
    // The empty check comes first, so front() and back() never see an empty text. Example: "" and
    // "photos/" are refused, "/home/a" needs a separator, and "/home/a/" is accepted.
    if (text.empty() || text.front() != '/')
        return OutputFolderCheck::Refused;
    return text.back() == '/' ? OutputFolderCheck::Accepted : OutputFolderCheck::NeedsSeparator;
}

void goToStep2(Program& program)
{
    ui::Window& window = program.window;
    if (window.itemCount(kPictureList) == 0) {
        window.showMessage(kErrorTitle, kNoPicturesText);
        return;
    }
    const std::string folder = window.text(kOutputFolder);
    switch (checkOutputFolderText(folder)) {
    // The field itself gets the completed path before the case falls through to the same steps as
    // an accepted folder.
    case OutputFolderCheck::NeedsSeparator:
        // The folder is plain enough; the click goes on as well.
        window.setText(kOutputFolder, folder + "/");
        [[fallthrough]];
    case OutputFolderCheck::Accepted:
        // The Delete shortcut stays off on step 2 until goBackToStep1 turns it on again.
        window.setDeleteShortcut(false);
        showStep2(program);
        // Hidden explicitly after the switch, whatever showStep2 did with it.
        window.setVisible(kPreview, false);
        return;
    case OutputFolderCheck::Refused:
        window.showMessage(kErrorTitle, kNoOutputFolderText);
        return;
    }
}

void goBackToStep1(Program& program)
{
    program.window.setDeleteShortcut(true);
    showStep1(program);
    program.window.setVisible(kPreviewTooWide, false);
}

void showStep2(Program& program)
{
    ui::Window& window = program.window;
    window.setEnabled(kBack, true);
    window.setEnabled(kCancel, true);
    window.setEnabled(kNext, false);
    for (const ControlRow& row : mainWindowControls()) {
        if (row.step == FormStep::Two)
            window.setVisible(row.id, !row.rawDataOption || rawDataOptionOffered());
        else if (row.step == FormStep::One)
            window.setVisible(row.id, false);
    }
    program.step = WizardStep::Step2;
}

void showStep1(Program& program)
{
    ui::Window& window = program.window;
    window.setEnabled(kBack, false);
    window.setEnabled(kNext, true);
    for (const ControlRow& row : mainWindowControls()) {
        if (row.step == FormStep::Two || row.step == FormStep::UploadOnly)
            window.setVisible(row.id, false);
        else if (row.step == FormStep::One)
            window.setVisible(row.id, row.id == kPreview          ? program.state.previewVisible
                                      : row.id == kPreviewTooWide ? false
                                                                  : true);
    }
    program.step = WizardStep::Step1;
}

} // namespace pf::app
