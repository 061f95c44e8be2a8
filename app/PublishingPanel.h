#pragma once
// The publishing panel on step 2: "Speichern" and "Löschen" of the
// connection fields, the rule that the panel is usable only while "Im
// Internet veröffentlichen" is checked, the connection kind (FTPS, SFTP,
// FTP), the key file of SFTP, the remote folder and "Kennwort speichern".
// The fields keep what they hold when entered; an empty one shows its grey
// hint ("Hostname", "Benutzername", "Kennwort").

#include "app/Program.h"
#include "publish/ConnectionSettings.h"

#include <string_view>

namespace pf::app {

// Shown once when the user chooses plain FTP.
inline constexpr std::string_view kUnencryptedNoticeTitle = "Hinweis";
inline constexpr std::string_view kUnencryptedNoticeText = publish::kUnencryptedWarningText;
inline constexpr std::string_view kKeyFileChooserTitle = "Schlüsseldatei";
inline constexpr std::string_view kPasswordLabelText = "Passwort:";
inline constexpr std::string_view kPassphraseLabelText = "Passphrase des Schlüssels:";

// Puts settings into the panel: the three fields, the kind, the remote
// folder, "Kennwort speichern"; the key file and active mode, which have no
// field, are kept in program.state.connectionSettings.
void showConnectionSettings(Program& program, const publish::ConnectionSettings& settings);

// What the panel holds now, with the key file and active mode of the state.
publish::ConnectionSettings connectionSettingsFromPanel(const Program& program);

// kSaveConnection: writes the panel's settings to the settings file (without
// the password when "Kennwort speichern" is off). No message either way; a
// file that cannot be written leaves the old one.
void saveConnectionSettings(Program& program);

// kClearConnection: empties kHost, kUser, kPassword and kRemoteFolder; the
// settings file is not touched.
void clearConnectionFields(Program& program);

// kConnectionKind: plain FTP chosen says once that it is unencrypted.
void connectionKindChosen(Program& program);

// kChooseKeyFile: a file chooser for the SFTP key; a chosen file logs in
// with it (the password field then takes its passphrase), a cancelled one
// goes back to the password.
void chooseKeyFile(Program& program);

// After every event: the panel's labels, fields, the kind, the check box and
// the buttons are enabled exactly while kPublish is checked; kChooseKeyFile
// only while SFTP is chosen, too.
void applyPublishingPanelEnabling(Program& program);

} // namespace pf::app
