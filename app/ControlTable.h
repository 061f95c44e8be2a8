#pragma once
// The main window's controls as data: one row per control with its number,
// kind, place, texts, first state, form step and tooltip, in creation order.
// buildMainWindow creates the controls from these rows, and the step switching
// reads the step column to know what each step shows.

#include "imaging/Image.h"
#include "ui/Control.h"

#include <optional>
#include <span>
#include <string>

namespace pf::app {

// Where a control is shown.
enum class FormStep {
    One,        // the first step: pictures, preview, title, folder, sizes, colours
    Two,        // the second step: page options and the publishing panel
    Both,       // always
    UploadOnly, // on the second step, and only while an upload runs
};

struct ControlRow {
    ui::ControlId id = ui::kNoControl;
    ui::ControlSpec controlSpec;
    FormStep step = FormStep::Both;
    bool hiddenAtStart = false;
    bool disabledAtStart = false;
    std::string tooltip;
    // Image, ImageButton: the image slot whose picture it shows.
    int pictureSlot = -1;
    // ColourSwatch: its first colour.
    std::optional<imaging::Rgb> swatch;
    // Exists only where the raw-data option is offered (rawDataOptionOffered).
    bool rawDataOption = false;
};

// Every control of the main window, in creation order (later ones lie on top).
std::span<const ControlRow> mainWindowControls();

// The row of control id; nullptr for a number the window does not have.
const ControlRow* findControlRow(ui::ControlId id);

} // namespace pf::app
