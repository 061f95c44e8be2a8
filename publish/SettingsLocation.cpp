/*
 * Works out where the connection settings file lives and makes the folders that lead to it.
 * settingsLocationFor is given the two environment values as arguments, so any pair can be passed
 * to it, and userSettingsLocation passes it this process's environment. An empty file in the
 * result means there is no place. makeSettingsFolders takes that file path before anything is
 * saved there.
 */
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

// A null or relative value counts as not absolute, so an XDG_CONFIG_HOME of "" or "config" falls
// through to HOME.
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
        return {};
    // Trailing slashes are trimmed so that "/home/a/" gives "/home/a/pictureforge/ftp.dat". A
    // value of "/" or "///" is cut to "/" and then cleared, which gives "/pictureforge/ftp.dat"
    // rather than "//pictureforge/ftp.dat".
    while (configFolder.size() > 1 && configFolder.back() == '/')
        configFolder.pop_back();
    if (configFolder == "/")
        configFolder.clear();
    return {configFolder + "/pictureforge/" + kFileName};
}

SettingsLocation userSettingsLocation()
{
    return settingsLocationFor(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

Status makeSettingsFolders(const std::string& file)
{
    if (file.empty())
        return fail(Reason::NoSettingsPlace);
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    // A bare file name has no folder, so there is nothing to make.
    if (folder.empty())
        return {};
    std::string path;
    for (const auto& part : folder) {
        // Builds each prefix of the folder in turn. Because the first part of an absolute path is
        // "/", the parts grow as "/", "/home", "/home/a". EEXIST is accepted, so folders that
        // already exist are left as they are.
        path = path.empty() || path == "/" ? path + part.string() : path + "/" + part.string();
        if (const int error = files::createFolder(path, 0700); error != 0 && error != EEXIST)
            return fail(Reason::SettingsFolderNotCreated, path, systemErrorText(error));
    }
    // A plain file at the folder's own name would also give EEXIST above, so the final folder is
    // checked to really be a folder.
    if (const std::optional<files::FileStatus> status = files::fileStatus(folder.string());
        !status || status->kind != files::FileKind::Folder)
        return fail(Reason::SettingsFolderNotAFolder, folder.string());
    return {};
}

} // namespace pf::publish
