#include "publish/GalleryUpload.h"

#include "files/DirectoryListing.h"
#include "publish/UploadRecord.h"

#include <optional>
#include <set>

namespace pf::publish {

namespace {

// "1 Datei war" / "3 Dateien waren": the German noun and verb follow the number.
std::string countedFiles(int count, std::string_view singularVerb, std::string_view pluralVerb)
{
    return std::to_string(count) + (count == 1 ? " Datei " : " Dateien ") +
           std::string(count == 1 ? singularVerb : pluralVerb);
}

} // namespace

std::string uploadSummaryText(const UploadReport& report)
{
    std::string text;
    const auto line = [&text](std::string part) { text += (text.empty() ? "" : "\r") + part; };
    if (report.filesUnchanged > 0) {
        line(countedFiles(report.filesUnchanged, "war", "waren") +
             " unverändert und nicht erneut gesendet.");
    }
    if (report.filesRemoved > 0) {
        line(countedFiles(report.filesRemoved, "wurde", "wurden") +
             " auf dem Server gelöscht, die die Galerie nicht mehr hat.");
    }
    if (report.filesNotRemoved > 0) {
        line(countedFiles(report.filesNotRemoved, "konnte", "konnten") +
             " auf dem Server nicht gelöscht werden.");
    }
    return text;
}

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
    // The login reached the server, so the host text names one.
    const std::optional<UploadTarget> target =
        uploadTargetOf(connection.host, options.port, connection.user, base);
    std::optional<UploadRecord> record;
    if (target)
        record.emplace(UploadRecord::open(uploadRecordPath(local, *target), *target));

    std::set<std::string> galleryFiles;
    for (const char* folder : {"bilder", "html"}) {
        const std::string localFolder = local + folder + '/';
        for (const files::DirectoryEntry& entry : files::listDirectory(localFolder, "*.*")) {
            if (entry.isDirectory)
                continue;
            const std::string remoteName = std::string(folder) + '/' + entry.name;
            galleryFiles.insert(remoteName);
            // A file that cannot be read is left to the transfer, which
            // reports it as it always has.
            const Result<files::FileFingerprint> content =
                files::fingerprintFile(localFolder + entry.name);
            if (record && content && !options.fullUpload) {
                const auto known = record->sent().find(remoteName);
                if (known != record->sent().end() && known->second == *content) {
                    ++report.filesUnchanged;
                    continue;
                }
            }
            // Until it has arrived again, the server's copy is no longer
            // known: a transfer that breaks off leaves a part of it.
            if (record)
                record->forget(remoteName);
            host.setStatusText("Upload :" + entry.name);
            const FtpResult result = call([&](FtpSession* session) {
                return uploadFileWithProgress(connection.host, connection.user, connection.password,
                                              options.port, base, localFolder + entry.name,
                                              remoteName, &host, session);
            });
            if (result == kFtpSucceeded) {
                ++report.filesSent;
                if (record && content)
                    record->markSent(remoteName, *content);
            } else {
                ++report.filesFailed;
            }
        }
    }

    if (options.removeStale && record) {
        std::vector<std::string> stale;
        for (const auto& [name, content] : record->sent())
            if (!galleryFiles.contains(name))
                stale.push_back(name);
        for (const std::string& name : stale) {
            const FtpResult result = call([&](FtpSession* session) {
                return deleteRemoteFile(connection.host, connection.user, connection.password,
                                        options.port, base, name, &host, session);
            });
            if (result == kFtpSucceeded) {
                ++report.filesRemoved;
                record->forget(name);
            } else {
                ++report.filesNotRemoved;
            }
        }
    }

    if (const std::string summary = uploadSummaryText(report); !summary.empty())
        host.showSummary("Meldung:", summary);
    host.hideUploadControls();
    return report;
}

} // namespace pf::publish
