#pragma once
// The two steps of the form: "Weiter" with its checks, "Zurück", and the
// switches that show one step's controls and hide the other's.

#include "app/Program.h"

#include <string_view>

namespace pf::app {

inline constexpr std::string_view kErrorTitle = "Fehler";
inline constexpr std::string_view kNoPicturesText = "Sie haben keine Bilder geladen!";
inline constexpr std::string_view kNoOutputFolderText = "Der Speicherpfad wurde nicht angegeben!";

// What "Weiter" makes of the save folder text.
enum class OutputFolderCheck {
    Accepted,       // absolute and ending with "/": go on to step 2
    NeedsSeparator, // absolute without the final "/": append one and go on
    Refused,        // anything else, the empty text included
};
OutputFolderCheck checkOutputFolderText(std::string_view text);

// "Weiter" (kNext): needs at least one picture and an accepted save folder
// (a missing final "/" is appended to kOutputFolder on the way); otherwise
// shows the matching "Fehler" message and stays on step 1. Going on turns the
// Delete shortcut off and shows step 2.
void goToStep2(Program& program);

// "Zurück" (kBack): the Delete shortcut on again, step 1 shown, kPreviewTooWide
// hidden.
void goBackToStep1(Program& program);

// Show one step's controls and hide the other's, with the buttons' states:
// step 2 enables "Zurück" and "Abbrechen" and disables "Weiter"; step 1 the
// reverse. The preview (kPreview) comes back with step 1 only while it shows a
// picture; kPreviewTooWide and the upload's progress bar (kUploadProgress) are
// never shown by a switch.
void showStep1(Program& program);
void showStep2(Program& program);

} // namespace pf::app
