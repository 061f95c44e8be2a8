/*
 * Builds the main window from the control table in two passes. The first creates each control with
 * its picture, swatch and tooltip; the second applies the start visibility and enabling. The
 * window is shown only after both passes.
 */
#include "app/MainWindow.h"

#include "app/ControlTable.h"
#include "app/WindowPictures.h"

namespace pf::app {

// The build fails if the title's length changes, so the text and this count must be changed
// together.
static_assert(kWindowTitle.size() == 51,
              "the title is the name, 18 blanks and a 17-character credit");

bool rawDataOptionOffered()
{
    return true;
}

void buildMainWindow(ui::Window& window, const imaging::ImageStore& pictures)
{
    window.setTitle(kWindowTitle);
    window.setDesktopIdentity(kWindowClass, windowIcons());
    window.setDeleteShortcut(true);

    const bool rawDataOption = rawDataOptionOffered();
    for (const ControlRow& row : mainWindowControls()) {
        if (row.rawDataOption && !rawDataOption)
            continue;
        // A control that could not be created gets no picture, swatch or tooltip; the second pass
        // still names it.
        if (!window.createControl(row.id, row.controlSpec))
            continue;
        // A negative slot means the row has no picture; a slot that the store leaves empty is
        // skipped as well.
        if (row.pictureSlot >= 0)
            if (const imaging::Image* picture = pictures.image(row.pictureSlot))
                window.setPicture(row.id, *picture);
        if (row.swatch)
            window.setSwatchColour(row.id, *row.swatch);
        if (!row.tooltip.empty())
            window.setTooltip(row.id, row.tooltip);
    }
    // Hidden and disabled only once everything exists, so the window never
    // shows a half-made form.
    for (const ControlRow& row : mainWindowControls()) {
        if (row.hiddenAtStart)
            window.setVisible(row.id, false);
        if (row.disabledAtStart)
            window.setEnabled(row.id, false);
    }
    window.show();
}

void applyControlFonts(ui::Window& window)
{
    for (const ui::ControlId id : kLabelFontControls)
        window.setFont(id, kLabelFont);
    for (const ui::ControlId id : kSmallButtonFontControls)
        window.setFont(id, kSmallButtonFont);
}

} // namespace pf::app
