#pragma once
// `pictureforge build`: builds a gallery without a window. Its options mirror
// the gallery settings field by field, with the same defaults as the form.

#include "cli/CommandHelp.h"
#include "common/Result.h"
#include "gallery/GallerySettings.h"
#include "gallery/PictureList.h"
#include "publish/ConnectionKind.h"
#include "publish/SettingsLocation.h"

#include <optional>
#include <string>
#include <vector>

namespace pf::cli {

// Everything a build needs, read from the command line.
struct BuildRequest {
    gallery::GallerySettings settings;
    gallery::PictureList pictures;
    std::optional<bool> replaceOutput;
    bool openGallery = false;
    int jobs = 0;
    // The connection settings file: --settings-file, else the user's own.
    publish::SettingsLocation settingsLocation;
    std::string ftpHost, ftpUser;         // empty: from the settings file
    std::optional<std::string> ftpFolder; // unset: from the settings file
    // Unset: from the settings file (ftps when it names none).
    std::optional<publish::ConnectionKind> ftpProtocol;
    std::optional<bool> ftpActive;     // unset: from the settings file
    std::optional<std::string> ftpKey; // sftp key file; unset: from the settings file
    std::vector<std::string> ftpTrust; // fingerprints trusted for this server
    bool fullBuild = false;            // make every file anew
    bool fullUpload = false;           // send every file
    bool removeStale = false;          // delete what the gallery no longer has
};

// Reads the arguments after "build". workingFolder makes relative paths
// absolute. Fails with a reason a user can act on.
Result<BuildRequest> parseBuildRequest(const std::vector<std::string>& arguments,
                                       const std::string& workingFolder);

// Runs the command; returns the process exit code: 0 built, 1 built with
// problems, refused or failed, 2 a usage error, 3 cancelled or declined.
int runBuildCommand(const std::vector<std::string>& arguments);

// What `pictureforge build --help` and the manual page say.
const CommandHelp& buildCommandHelp();

} // namespace pf::cli
