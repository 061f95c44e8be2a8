#include "publish/ConnectionSettings.h"

#include "common/Reasons.h"
#include "publish/SettingsFile.h"

namespace pf::publish {

ConnectionSettings loadConnectionSettings(const std::string& path)
{
    SettingsFile file;
    // A file that cannot be opened simply leaves every value at its default.
    (void)file.openSettingsFile(path);
    ConnectionSettings settings;
    settings.host = file.readSetting("ftphost", "Hostname");
    settings.user = file.readSetting("ftpuser", "Benutzername");
    settings.password = file.readSetting("ftppass", "Kennwort");
    (void)file.closeSettingsFile();
    return settings;
}

ConnectionSettings loadConnectionSettings(const SettingsLocation& location)
{
    return loadConnectionSettings(settingsFileToRead(location));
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
    file.writeSetting("ftppass", settings.password);
    return file.closeSettingsFile();
}

} // namespace pf::publish
