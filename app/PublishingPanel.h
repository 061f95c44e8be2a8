#pragma once
// The publishing panel on step 2: "Speichern" and "Löschen" of the three FTP
// fields, the fields that empty when they are entered, and the rule that the
// panel is usable only while "Im Internet veröffentlichen" is checked.

#include "app/Program.h"

namespace pf::app {

// Button 60: writes the texts of fields 57, 58 and 59 to the settings file.
// No message either way; a file that cannot be written leaves the old one.
void saveConnectionSettings(Program& program);

// Button 61: empties fields 57, 58 and 59; the settings file is not touched.
void clearConnectionFields(Program& program);

// After every control event, for fields 57, 58 and 59 in this order: a field
// that holds the keyboard focus and has not been emptied since it took it is
// emptied now; a field without the focus may be emptied again next time.
void clearFieldOnFocus(Program& program);

// After every event: labels 54 to 56, fields 57 to 59 and buttons 60 and 61
// are enabled exactly while check box 53 is checked.
void applyPublishingPanelEnabling(Program& program);

} // namespace pf::app
