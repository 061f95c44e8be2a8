#pragma once
// The publishing panel on step 2: "Speichern" and "Löschen" of the three FTP
// fields, and the rule that the panel is usable only while "Im Internet
// veröffentlichen" is checked. The fields keep what they hold when entered;
// an empty one shows its grey hint ("Hostname", "Benutzername", "Kennwort").

#include "app/Program.h"

namespace pf::app {

// kSaveConnection: writes the texts of kHost, kUser and kPassword to the settings file.
// No message either way; a file that cannot be written leaves the old one.
void saveConnectionSettings(Program& program);

// kClearConnection: empties kHost, kUser and kPassword; the settings file is not touched.
void clearConnectionFields(Program& program);

// After every event: the labels kHostLabel, kUserLabel and kPasswordLabel,
// the fields kHost, kUser and kPassword and the buttons kSaveConnection and
// kClearConnection are enabled exactly while kPublish is checked.
void applyPublishingPanelEnabling(Program& program);

} // namespace pf::app
