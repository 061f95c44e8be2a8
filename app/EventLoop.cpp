/*
 * Drives the program from the window's events. runEventLoop copies the row and column spins into
 * the state, waits, and passes each event to handleEvent. handleEvent runs steps common to all
 * events around dispatchControlEvent, which maps a control id to one handler. The picture list
 * then gets further handling by event kind.
 */
#include "app/EventLoop.h"

#include "app/BuildHandler.h"
#include "app/ControlIds.h"
#include "app/DroppedPictures.h"
#include "app/FormHandlers.h"
#include "app/PictureListHandlers.h"
#include "app/PreviewHandlers.h"
#include "app/PublishingPanel.h"
#include "app/Wizard.h"

namespace pf::app {

using namespace controls;

void dispatchControlEvent(Program& program, ui::ControlId control)
{
    // Some ids share a handler: each colour button and its swatch open the same chooser, and the
    // four spins share syncSpinText, with the id telling which spin.
    switch (control) {
    case kOpenFolder:
        scanPictureFolder(program);
        break;
    case kAddPictures:
        addPictureFiles(program);
        break;
    case kMakerLink:
        openHelpPage(program);
        break;
    case kRotate:
        rotatePreview(program);
        break;
    case kSaveRotated:
        saveRotatedPicture(program);
        break;
    case kAbout:
        showAboutPicture(program);
        break;
    case kBuild:
        runGalleryBuild(program);
        break;
    case kChooseOutputFolder:
        chooseOutputFolder(program);
        break;
    case kBackgroundColourButton:
    case kBackgroundColourSwatch:
        chooseColour(program, ColourTarget::Background);
        break;
    case kTextColourButton:
    case kTextColourSwatch:
        chooseColour(program, ColourTarget::Text);
        break;
    case kNext:
        goToStep2(program);
        break;
    case kBack:
        goBackToStep1(program);
        break;
    case kDescriptionSize:
    case kBorderWidth:
    case kRows:
    case kColumns:
        syncSpinText(program, control);
        break;
    case kChooseStyleSheet:
        chooseStyleSheet(program);
        break;
    case kClearConnection:
        clearConnectionFields(program);
        break;
    case kSaveConnection:
        saveConnectionSettings(program);
        break;
    case kConnectionKind:
        connectionKindChosen(program);
        break;
    case kChooseKeyFile:
        chooseKeyFile(program);
        break;
    default:
        break; // read when a handler or the build needs it
    }
}

bool handleEvent(Program& program, const ui::Event& event)
{
    ui::Window& window = program.window;
    // The removal happens first in the turn, so the enabling rule and any dispatch below see the
    // list without that row.
    if (event.type == ui::EventType::Shortcut && window.itemCount(kPictureList) > 0)
        removeSelectedPicture(program);

    // Runs before any dispatch on every event, so it reflects what earlier turns changed, not what
    // this event's handler will change.
    applyPublishingPanelEnabling(program);

    if (event.type == ui::EventType::Control) {
        dispatchControlEvent(program, event.control);
        // kPictureList has no case in the dispatch table, so all of the list's reactions are
        // chosen here by event kind.
        if (event.control == kPictureList) {
            switch (event.controlType) {
            // The preview follows the selection, by mouse or by the arrow keys,
            // so "Drehen" always turns the picture the user sees.
            case ui::ControlEventType::LeftClick:
            case ui::ControlEventType::Command:
                previewSelectedPicture(program);
                break;
            case ui::ControlEventType::FilesDropped:
                addDroppedPictures(program, event.paths);
                break;
            case ui::ControlEventType::FocusGained:
                break;
            }
        }
    }
    forgetTurnNoLongerShown(program);
    return event.type != ui::EventType::CloseRequest;
}

void runEventLoop(Program& program)
{
    for (;;) {
        // These are read before waiting, so this event's handlers see the spin values from before
        // the event; a spin change reaches the state on the next turn.
        program.state.rows = program.window.value(kRows);
        program.state.columns = program.window.value(kColumns);
        if (!handleEvent(program, program.window.waitEvent()))
            return;
    }
}

} // namespace pf::app
