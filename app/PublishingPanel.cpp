/*
 * Moves connection settings between the panel's controls and program.state.connectionSettings, and
 * enables the panel's controls. The key file has no field, so it lives only in the state.
 * showKeyFile reflects the key file in the password label and the key button's tooltip after each
 * change of kind or key file. chosenKind and itemOf share one item order of kConnectionKind (FTPS
 * 0, SFTP 1, FTP 2); changing one needs the other changed to match.
 */
#include "app/PublishingPanel.h"

#include "app/ControlIds.h"

namespace pf::app {

using namespace controls;

namespace {
// The fields "Löschen" empties; kRemoteFolder is emptied beside them.
constexpr ui::ControlId kConnectionFields[] = {kHost, kUser, kPassword};
// kChooseKeyFile is left out because its enabling also depends on the kind.
constexpr ui::ControlId kPanelControls[] = {
    kHostLabel,    kUserLabel,         kPasswordLabel,   kHost,           kUser,
    kPassword,     kSaveConnection,    kClearConnection, kConnectionKind, kConnectionKindLabel,
    kSavePassword, kRemoteFolderLabel, kRemoteFolder};

publish::ConnectionKind chosenKind(const ui::Window& window)
{
    switch (window.selectedIndex(kConnectionKind)) {
    case 1:
        return publish::ConnectionKind::Sftp;
    case 2:
        return publish::ConnectionKind::Ftp;
    default:
        // Any other index, a negative one included, reads as FTPS.
        return publish::ConnectionKind::Ftps;
    }
}

int itemOf(publish::ConnectionKind kind)
{
    switch (kind) {
    case publish::ConnectionKind::Ftps:
        return 0;
    case publish::ConnectionKind::Sftp:
        return 1;
    case publish::ConnectionKind::Ftp:
        return 2;
    }
    // Reached only by a value outside the three kinds; it maps to the FTPS item.
    return 0;
}

// The password label and the key button's tooltip say whether the key file
// or the password logs in.
void showKeyFile(Program& program)
{
    const std::string& keyFile = program.state.connectionSettings.keyFile;
    // A key file kept while FTPS or FTP is chosen leaves the label on "Passwort:".
    const bool withKey =
        !keyFile.empty() && chosenKind(program.window) == publish::ConnectionKind::Sftp;
    program.window.setText(kPasswordLabel, withKey ? kPassphraseLabelText : kPasswordLabelText);
    program.window.setTooltip(
        kChooseKeyFile, keyFile.empty() ? "SFTP: mit einer Schlüsseldatei (etwa ~/.ssh/id_ed25519) "
                                          "anmelden statt mit dem Kennwort."
                                        : "Schlüsseldatei: " + keyFile +
                                              "\nAbbrechen in der Auswahl meldet wieder mit dem "
                                              "Kennwort an.");
}

} // namespace

void showConnectionSettings(Program& program, const publish::ConnectionSettings& settings)
{
    ui::Window& window = program.window;
    // The settings file gives a field's default word ("Hostname") where it
    // holds no value; the field shows that word as its grey hint instead, so
    // it is never sent as a value.
    const auto show = [&](ui::ControlId field, const std::string& value) {
        // Example: a host read as "Hostname", equal to the field's hint, leaves the field empty.
        window.setText(field, value == window.hint(field) ? std::string() : value);
    };
    show(kHost, settings.host);
    show(kUser, settings.user);
    show(kPassword, settings.password);
    window.setSelectedIndex(kConnectionKind, itemOf(settings.kind));
    window.setText(kRemoteFolder, settings.remoteFolder);
    window.setChecked(kSavePassword, settings.savePassword);
    showKeyFile(program);
}

publish::ConnectionSettings connectionSettingsFromPanel(const Program& program)
{
    const ui::Window& window = program.window;
    // Starts from the state so that fields without a control, such as the key file, come along
    // unchanged.
    publish::ConnectionSettings settings = program.state.connectionSettings;
    settings.host = window.text(kHost);
    settings.user = window.text(kUser);
    settings.password = window.text(kPassword);
    settings.kind = chosenKind(window);
    settings.remoteFolder = window.text(kRemoteFolder);
    settings.savePassword = window.isChecked(kSavePassword);
    return settings;
}

void saveConnectionSettings(Program& program)
{
    (void)publish::saveConnectionSettings(connectionSettingsFromPanel(program),
                                          settingsLocation(program.options));
}

void clearConnectionFields(Program& program)
{
    for (const ui::ControlId field : kConnectionFields)
        program.window.setText(field, "");
    program.window.setText(kRemoteFolder, "");
}

void connectionKindChosen(Program& program)
{
    // The notice appears each time this handler runs with FTP chosen.
    if (chosenKind(program.window) == publish::ConnectionKind::Ftp)
        program.window.showMessage(kUnencryptedNoticeTitle, kUnencryptedNoticeText);
    showKeyFile(program);
}

void chooseKeyFile(Program& program)
{
    const std::optional<std::string> file =
        program.window.chooseFile(kKeyFileChooserTitle, {"Alle Dateien", {"*"}});
    // A cancelled chooser empties the key file, so the login goes back to the password.
    program.state.connectionSettings.keyFile = file.value_or(std::string());
    showKeyFile(program);
}

void applyPublishingPanelEnabling(Program& program)
{
    const bool publishing = program.window.isChecked(kPublish);
    for (const ui::ControlId id : kPanelControls)
        program.window.setEnabled(id, publishing);
    // Enabled only while publishing is checked and SFTP is chosen.
    program.window.setEnabled(kChooseKeyFile, publishing && chosenKind(program.window) ==
                                                                publish::ConnectionKind::Sftp);
}

} // namespace pf::app
