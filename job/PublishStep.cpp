#include "job/PublishStep.h"

namespace pf::job {

namespace {

// "<n> von <m> Dateien fehlen auf dem Server."
std::string missingFilesText(const publish::UploadReport& report)
{
    return std::to_string(report.filesFailed) + " von " +
           std::to_string(report.filesFailed + report.filesSent) +
           " Dateien fehlen auf dem Server.";
}

} // namespace

std::string uploadCancelledText(const publish::UploadReport& report)
{
    if (!report.cancelled)
        return {};
    std::string text(texts::kUploadCancelledText);
    if (report.filesFailed > 0)
        text.append("\r").append(missingFilesText(report));
    return text;
}

std::string uploadIncompleteText(const publish::UploadReport& report)
{
    if (!report.connected || report.cancelled)
        return {};
    std::string text;
    if (report.filesFailed > 0) {
        text = std::string(texts::kUploadIncompleteText) + "\r" + missingFilesText(report);
        if (report.connectionLost)
            text.append("\r").append(texts::kUploadConnectionLostText);
        // The cause of the first file that did not arrive: a full disk, a
        // refusal, a lost connection.
        if (const std::string cause = publish::failureText(report.failure);
            !cause.empty() && !report.connectionLost)
            text.append("\r").append(cause);
    }
    // Stale files that stayed keep pictures on the server that the user
    // took out of the gallery: as much a failure as a file that did not
    // arrive.
    // Files left at home because they are not what the build wrote: the
    // server lacks them as it lacks a file that failed.
    if (!report.leftOut.empty()) {
        if (text.empty())
            text = texts::kUploadIncompleteText;
        for (const std::string& reason : report.leftOut)
            text.append("\r").append(reason);
    }
    if (report.filesNotRemoved > 0) {
        if (!text.empty())
            text += "\r";
        text.append(texts::kStaleFilesKeptText)
            .append("\r")
            .append(std::to_string(report.filesNotRemoved))
            .append(" von ")
            .append(std::to_string(report.filesNotRemoved + report.filesRemoved))
            .append(" Dateien, die die Galerie nicht mehr hat, liegen weiter auf dem Server.");
    }
    return text;
}

bool uploadComplete(const publish::UploadReport& report)
{
    return report.connected && report.filesFailed == 0 && report.filesNotRemoved == 0 &&
           report.leftOut.empty();
}

std::vector<std::string> unwrittenGalleryFiles(const std::string& outputFolder,
                                               const gallery::BuildReport& build)
{
    std::vector<std::string> names;
    for (const std::string& name : build.galleryFiles) {
        const std::string path = outputFolder + name;
        for (const std::string& entry : build.unwritten) {
            if (entry == path || entry.starts_with(path + " (")) {
                names.push_back(name);
                break;
            }
        }
    }
    return names;
}

publish::UploadReport publishGallery(const std::string& outputFolder,
                                     const gallery::BuildReport& build, JobHost& host,
                                     const JobOptions& options)
{
    const UploadLogin login = host.uploadLogin();
    if (login.declined) {
        host.showMessage(gallery::Notice::Problems, gallery::texts::kErrorTitle,
                         texts::kUploadDeclinedText);
        return {}; // nothing reached a server
    }
    publish::ConnectionSettings connection;
    connection.host = login.host;
    connection.user = login.user;
    connection.password = login.password;
    connection.kind = login.kind;
    connection.activeMode = login.activeMode;
    connection.keyFile = login.keyFile;
    publish::UploadOptions upload;
    upload.remoteFolder = login.remoteFolder;
    upload.trustFile = login.trustFile;
    upload.knownHostsFile = login.knownHostsFile;
    upload.trustedFingerprints = login.trustedFingerprints;
    upload.fullUpload = options.fullUpload;
    upload.removeStale = options.removeStale;
    upload.files = build.galleryFiles;
    upload.knownContents = build.knownContents;
    upload.unwrittenFiles = unwrittenGalleryFiles(outputFolder, build);
    const publish::UploadReport report =
        publish::uploadGallery(connection, outputFolder, host, upload);
    // A failed login has been reported by the upload itself.
    if (const std::string text = uploadIncompleteText(report); !text.empty())
        host.showMessage(gallery::Notice::Problems, gallery::texts::kErrorTitle, text);
    if (const std::string text = uploadCancelledText(report); !text.empty())
        host.showMessage(gallery::Notice::Problems, texts::kUploadCancelledTitle, text);
    return report;
}

} // namespace pf::job
