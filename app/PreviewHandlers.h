#pragma once
// The preview on step 1: a left click on the list shows the picture of the
// selected row, "Drehen" (kRotate) turns the preview by the angle of kRotationAngle,
// and "Speichern" (kSaveRotated) writes the turned picture over its source file.
//
// Every preview is centred on the point (537, 177) of the client area. The
// pictures are decoded with a size hint (a JPEG at a reduced DCT scale), so
// clicking through large photos stays quick; sizes are always computed from
// the picture's true size as its header states it.

#include "app/Program.h"

#include <initializer_list>
#include <string_view>

namespace pf::app {

inline constexpr std::string_view kSaveQuestionTitle = "Warnung:";
inline constexpr std::string_view kSaveQuestionText =
    "Das Orginalbild wird überschrieben!\rFortfahren?";
// A save that failed; followed by CR, the file's path, CR and the reason.
inline constexpr std::string_view kSaveFailedText =
    "Das Bild konnte nicht gespeichert werden, die Datei bleibt unverändert:";

// A left click on the picture list (after the selection has followed it):
// enables "Drehen" and the angle list; with a row selected, writes the
// picture's width and height into columns 2 and 3 and shows it at height
// 150. A picture wider than 235 at that height, or one that cannot be read,
// shows kPreviewTooWide instead.
void previewSelectedPicture(Program& program);

// Starts preparing the previews of these rows in the background (rows
// outside the list are skipped), in place of those still waiting: the rows
// next to a row just shown, or the first rows of a list just filled.
void preparePreviewsAhead(Program& program, std::initializer_list<int> rows);

// kRotate "Drehen": the selected row's picture at width 130, turned
// clockwise by the chosen angle, then "Speichern" enabled for that row and
// angle. Without a selection the preview area is only cleared; a picture that
// cannot be turned leaves "Speichern" disabled.
void rotatePreview(Program& program);

// kSaveRotated, "Speichern" of the preview: after a Yes to the warning, turns
// the file the turned preview shows by the angle it was turned with (not
// whatever row or angle is chosen now) in its own format and replaces it
// atomically, then disables "Speichern". A failure leaves the file as it was
// and says so in a message.
void saveRotatedPicture(Program& program);

// After every event: when the selected row, its file or the chosen angle no
// longer match the turned preview, "Speichern" is disabled until the next
// "Drehen", so it never writes a turn the user did not see.
void forgetTurnNoLongerShown(Program& program);

} // namespace pf::app
