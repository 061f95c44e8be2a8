#pragma once
// The preview on step 1: a left click on the list shows the picture of the
// selected row, "Drehen" (98) turns the preview by the angle of list 101, and
// "Speichern" (99) writes the turned picture over its source file.
//
// For now the preview keeps its placeholder: these handlers leave the
// controls as they are, so "Drehen", the angle list and "Speichern" stay
// disabled as the form starts them.

#include "app/Program.h"

namespace pf::app {

// A left click on the picture list (after the selection has followed it).
void previewSelectedPicture(Program& program);

// Button 98 "Drehen".
void rotatePreview(Program& program);

// Button 99 "Speichern" of the preview.
void saveRotatedPicture(Program& program);

} // namespace pf::app
