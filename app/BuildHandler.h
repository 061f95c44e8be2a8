#pragma once
// "Galerie erstellen" (kBuild): the settings snapshot taken from the form, and the
// job run through a WindowJobHost.

#include "app/Program.h"
#include "gallery/GallerySettings.h"

namespace pf::app {

// Every gallery option as the form shows it now: kTitle, kDescription, kOutputFolder, the size
// and position lists, the options and check boxes, the spins, the slider, the
// colours and style sheet of the ApplicationState, and rows and columns as the
// event loop last sampled them. The raw-data option counts only where its
// control exists.
gallery::GallerySettings gallerySettingsFromForm(const Program& program);

// Takes the snapshot and the picture list and runs the build on the window:
// the form is locked meanwhile, "Abbrechen" stops it before the next picture,
// and the build's questions and messages are the window's message boxes.
void runGalleryBuild(Program& program);

} // namespace pf::app
