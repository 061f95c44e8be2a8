/*
 * Reads and writes the publishing settings as keyed entries of a settings file through
 * SettingsFile. Loading reads each key with its own default, works out passwordFromFile, then
 * drops the password when the file says it is not saved. Saving writes every key in a fixed order
 * and returns the status of closing the file.
 */
#include "publish/ConnectionSettings.h"

#include "common/Reasons.h"
#include "common/TextEncoding.h"
#include "publish/SettingsFile.h"

namespace pf::publish {

namespace {

// The hint word given back when "ftppass" is missing; passwordFromFile is false whenever it is
// what the password holds.
constexpr std::string_view kPasswordDefault = "Kennwort";

// "ja" as the file writes it, and the usual words for yes.
bool isYes(const std::string& word)
{
    const std::string lower = text::asciiLower(word);
    // Anything else, including "nein" and the empty text, counts as no; e.g. "YES" lowers to "yes"
    // and is true.
    return lower == "ja" || lower == "yes" || lower == "1" || lower == "true" || lower == "on";
}

} // namespace

ConnectionSettings loadConnectionSettings(const std::string& path)
{
    SettingsFile file;
    // A file that cannot be opened simply leaves every value at its default.
    if (!path.empty())
        (void)file.openSettingsFile(path);
    ConnectionSettings settings;
    settings.host = file.readSetting("ftphost", "Hostname");
    settings.user = file.readSetting("ftpuser", "Benutzername");
    settings.password = file.readSetting("ftppass", kPasswordDefault);
    // The default word is told apart by a lookup that cannot give it back.
    settings.passwordFromFile = !file.readSetting("ftppass", "").empty();
    settings.kind =
        parseConnectionKind(file.readSetting("ftpprotocol", "")).value_or(kDefaultConnectionKind);
    settings.remoteFolder = file.readSetting("ftpfolder", "");
    settings.activeMode = isYes(file.readSetting("ftpactive", "nein"));
    settings.keyFile = file.readSetting("ftpkey", "");
    settings.savePassword = isYes(file.readSetting("ftpsavepass", "ja"));
    // Clearing after the reads means a stored "ftppass" is ignored whenever "ftpsavepass" is not a
    // yes word.
    if (!settings.savePassword) {
        settings.password.clear();
        settings.passwordFromFile = false;
    }
    (void)file.closeSettingsFile();
    return settings;
}

ConnectionSettings loadConnectionSettings(const SettingsLocation& location)
{
    return loadConnectionSettings(location.file);
}

Status saveConnectionSettings(const ConnectionSettings& settings, const SettingsLocation& location)
{
    if (Status folders = makeSettingsFolders(location.file); !folders)
        return folders;
    return saveConnectionSettings(settings, location.file);
}

Status saveConnectionSettings(const ConnectionSettings& settings, const std::string& path)
{
    SettingsFile file;
    if (!file.createSettingsFile(path))
        return fail(Reason::SettingsFileNotCreated, path);
    file.writeSetting("ftphost", settings.host);
    file.writeSetting("ftpuser", settings.user);
    // Without the password saved, "ftppass" is written empty, so the file holds no password.
    file.writeSetting("ftppass", settings.savePassword ? settings.password : std::string());
    file.writeSetting("ftpprotocol", connectionKindName(settings.kind));
    file.writeSetting("ftpfolder", settings.remoteFolder);
    file.writeSetting("ftpactive", settings.activeMode ? "ja" : "nein");
    file.writeSetting("ftpkey", settings.keyFile);
    file.writeSetting("ftpsavepass", settings.savePassword ? "ja" : "nein");
    // The close's status is the result, so a failure while finishing the file is reported.
    return file.closeSettingsFile();
}

} // namespace pf::publish
