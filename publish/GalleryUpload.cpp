#include "publish/GalleryUpload.h"

#include "files/DirectoryListing.h"

#include <optional>

namespace pf::publish {

UploadReport uploadGallery(const ConnectionSettings& connection, const std::string& outputFolder,
                           UploadHost& host, const UploadOptions& options)
{
    UploadReport report;
    host.showMessage("Meldung:", "Die Dateien werden jetzt Hochgeladen!");
    host.showUploadProgress();

    // One connection for the whole gallery, or a new one for every call (each
    // then closed before the next begins).
    std::optional<FtpSession> shared;
    if (options.reuseConnection)
        shared.emplace(options.timeLimit);
    const auto call = [&](auto&& action) {
        if (shared)
            return action(&*shared);
        FtpSession own(options.timeLimit);
        return action(&own);
    };

    // Folder creations and transfers share one base folder, so the files land
    // in the folders just made, side by side as the pages' "../bilder/" and
    // "../html/" links expect.
    const std::string& base = options.remoteFolder;
    const FtpResult first = call([&](FtpSession* session) {
        return createRemoteFolder(connection.host, connection.user, connection.password,
                                  options.port, base, "html", &host, session);
    });
    if (first == kFtpNoSession || first == kFtpNoConnection) {
        host.showMessage("Fehler", "Die Dateien können nicht hochgeladen werden!");
        host.hideUploadControls();
        return report;
    }
    report.connected = true;
    // An existing folder (0) is as good as a new one.
    (void)call([&](FtpSession* session) {
        return createRemoteFolder(connection.host, connection.user, connection.password,
                                  options.port, base, "bilder", &host, session);
    });

    std::string local = outputFolder;
    if (local.empty() || local.back() != '/')
        local += '/';
    for (const char* folder : {"bilder", "html"}) {
        const std::string localFolder = local + folder + '/';
        for (const files::DirectoryEntry& entry : files::listDirectory(localFolder, "*.*")) {
            if (entry.isDirectory)
                continue;
            host.setStatusText("Upload :" + entry.name);
            const FtpResult result = call([&](FtpSession* session) {
                return uploadFileWithProgress(connection.host, connection.user, connection.password,
                                              options.port, base, localFolder + entry.name,
                                              std::string(folder) + '/' + entry.name, &host,
                                              session);
            });
            if (result == kFtpSucceeded)
                ++report.filesSent;
            else
                ++report.filesFailed;
        }
    }
    host.hideUploadControls();
    return report;
}

} // namespace pf::publish
