#include "publish/SettingsLocation.h"

#include "common/Reasons.h"
#include "files/FileOperations.h"
#include "files/FileStatus.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

namespace pf::publish {

namespace {

constexpr const char* kFileName = "ftp.dat";

bool absolute(const char* value)
{
    return value && value[0] == '/';
}

} // namespace

SettingsLocation settingsLocationFor(const char* xdgConfigHome, const char* home)
{
    std::string configFolder;
    if (absolute(xdgConfigHome))
        configFolder = xdgConfigHome;
    else if (absolute(home))
        configFolder = std::string(home) + "/.config";
    if (configFolder.empty())
        return {kFileName, ""};
    while (configFolder.size() > 1 && configFolder.back() == '/')
        configFolder.pop_back();
    if (configFolder == "/")
        configFolder.clear();
    return {configFolder + "/pictureforge/" + kFileName, kFileName};
}

SettingsLocation userSettingsLocation()
{
    return settingsLocationFor(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

std::string settingsFileToRead(const SettingsLocation& location)
{
    std::error_code error;
    const auto status = std::filesystem::symlink_status(location.file, error);
    if (location.fallbackFile.empty() || std::filesystem::exists(status))
        return location.file;
    return location.fallbackFile;
}

Status makeSettingsFolders(const std::string& file)
{
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    if (folder.empty())
        return {};
    std::string path;
    for (const auto& part : folder) {
        path = path.empty() || path == "/" ? path + part.string() : path + "/" + part.string();
        if (const int error = files::createFolder(path, 0700); error != 0 && error != EEXIST)
            return fail(Reason::SettingsFolderNotCreated, path, systemErrorText(error));
    }
    if (const std::optional<files::FileStatus> status = files::fileStatus(folder.string());
        !status || status->kind != files::FileKind::Folder)
        return fail(Reason::SettingsFolderNotAFolder, folder.string());
    return {};
}

} // namespace pf::publish
