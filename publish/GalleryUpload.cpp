#include "publish/GalleryUpload.h"

#include "common/Reasons.h"
#include "files/DirectoryListing.h"
#include "files/FileOperations.h"
#include "publish/ServerMark.h"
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

Status checkUploadTexts(const ConnectionSettings& connection, std::string_view remoteFolder)
{
    if (!fitsOnFtpCommandLine(connection.user))
        return fail(Reason::UserNameHasLineBreak);
    if (!fitsOnFtpCommandLine(connection.password))
        return fail(Reason::PasswordHasLineBreak);
    if (!fitsOnFtpCommandLine(remoteFolder))
        return fail(Reason::RemoteFolderHasLineBreak);
    return {};
}

namespace {

constexpr std::string_view kCannotUploadText = "Die Dateien können nicht hochgeladen werden!";

// The calls of one upload, on one logged-in connection. Two calls in a row
// that lose the connection (it could not be made, timed out, dropped or spoke
// no FTP) end the sending: a dead server then costs two time limits, not one
// per file.
class UploadCalls {
public:
    UploadCalls(const ConnectionSettings& connection, const UploadOptions& options,
                TransferProgress* progress)
        : m_connection(connection), m_options(options), m_progress(progress),
          m_session(options.timeLimit)
    {
        m_keepAliveOnly.host = progress;
    }

    FtpResult run(FtpOperation operation, const std::string& folder, const std::string& name1,
                  const std::string& name2 = {})
    {
        FtpSession::Request request = requestFor(operation, folder);
        request.name1 = name1;
        request.name2 = name2;
        return run(request);
    }

    // The upload's own small file: no progress of a gallery file to show,
    // but the window is kept alive all the same.
    FtpResult storeText(const std::string& folder, std::string_view remoteName,
                        const std::string& text)
    {
        FtpSession::Request request = requestFor(FtpOperation::StoreText, folder);
        request.name2 = std::string(remoteName);
        request.text = text;
        request.progress = &m_keepAliveOnly;
        return run(request);
    }

    FtpResult readText(const std::string& folder, std::string_view remoteName,
                       std::string& received)
    {
        FtpSession::Request request = requestFor(FtpOperation::ReadText, folder);
        request.name2 = std::string(remoteName);
        request.received = &received;
        request.progress = &m_keepAliveOnly;
        return run(request);
    }

    bool givenUp() const { return m_lostInARow >= 2; }

private:
    // Passes the keep-alive calls on and drops the progress.
    struct KeepAliveOnly : TransferProgress {
        TransferProgress* host = nullptr;
        void setProgress(int) override {}
        void keepAlive() override
        {
            if (host)
                host->keepAlive();
        }
    };

    FtpSession::Request requestFor(FtpOperation operation, const std::string& folder) const
    {
        FtpSession::Request request;
        request.host = m_connection.host;
        request.user = m_connection.user;
        request.password = m_connection.password;
        request.port = m_options.port;
        request.folder = folder;
        request.progress = m_progress;
        request.operation = operation;
        // With a chosen base folder nothing may land in the login folder.
        request.requireFolder = !folder.empty();
        return request;
    }

    FtpResult run(const FtpSession::Request& request)
    {
        const FtpResult result = m_session.run(request);
        m_lostInARow = m_session.lostConnection() ? m_lostInARow + 1 : 0;
        return result;
    }

    const ConnectionSettings& m_connection;
    const UploadOptions& m_options;
    TransferProgress* m_progress;
    FtpSession m_session;
    KeepAliveOnly m_keepAliveOnly;
    int m_lostInARow = 0;
};

// The record of target at path, emptied unless the server still holds what
// it says: the gallery's folders were there before this upload and the
// server shows the mark of the record's last publish (ServerMark.h).
UploadRecord openRecordAsTheServerShowsIt(UploadCalls& calls, const std::string& base,
                                          bool foldersWereThere, const std::string& path,
                                          const UploadTarget& target)
{
    UploadRecord record = UploadRecord::open(path, target);
    std::string shown;
    const bool markShown = calls.readText(base, kServerMarkName, shown) == kFtpSucceeded &&
                           !record.serverMark().empty() &&
                           shown == serverMarkText(record.serverMark());
    if (!foldersWereThere || !markShown)
        record.startAfresh();
    return record;
}

} // namespace

UploadReport uploadGallery(const ConnectionSettings& connection, const std::string& outputFolder,
                           UploadHost& host, const UploadOptions& options)
{
    UploadReport report;
    host.showMessage("Meldung:", "Die Dateien werden jetzt Hochgeladen!");
    host.showUploadProgress();
    const auto failBeforeSending = [&](const std::string& reason) {
        host.showMessage("Fehler", reason.empty() ? std::string(kCannotUploadText)
                                                  : std::string(kCannotUploadText) + "\r" + reason);
        host.hideUploadControls();
        return report;
    };

    // Folder creations and transfers share one base folder, so the files land
    // in the folders just made, side by side as the pages' "../bilder/" and
    // "../html/" links expect.
    const std::string& base = options.remoteFolder;
    if (Status texts = checkUploadTexts(connection, base); !texts)
        return failBeforeSending(texts.error());

    UploadCalls calls(connection, options, &host);
    if (!base.empty()) {
        // A missing base folder is made (a refusal is fine: it may exist);
        // whether it can be entered tells the next call.
        const FtpResult made = calls.run(FtpOperation::CreateFolder, std::string(), base);
        if (made == kFtpNoSession || made == kFtpNoConnection)
            return failBeforeSending({});
    }
    const FtpResult first = calls.run(FtpOperation::CreateFolder, base, "html");
    if (first == kFtpNoSession || first == kFtpNoConnection)
        return failBeforeSending({});
    if (first == kFtpFolderRefused)
        return failBeforeSending(reasonText(Reason::RemoteFolderRefused, {base}));
    report.connected = true;
    // An existing folder (0) is as good as a new one for sending; but a
    // folder made now (1) was missing, and the record's files with it.
    const FtpResult pictures = calls.run(FtpOperation::CreateFolder, base, "bilder");
    const bool foldersWereThere = first != kFtpSucceeded && pictures != kFtpSucceeded;

    std::string local = outputFolder;
    if (local.empty() || local.back() != '/')
        local += '/';
    // The login reached the server, so the host text names one.
    const std::optional<UploadTarget> target =
        uploadTargetOf(connection.host, options.port, connection.user, base);
    std::optional<UploadRecord> record;
    if (target) {
        record.emplace(openRecordAsTheServerShowsIt(calls, base, foldersWereThere,
                                                    uploadRecordPath(local, *target), *target));
    }
    // Before the first change on the server, a new mark goes there and into
    // the record: whatever this publish leaves on the server, an upload from
    // elsewhere in between then shows by another mark.
    bool marked = false;
    const auto beforeChange = [&] {
        if (marked || !record)
            return;
        marked = true;
        const std::string mark = newServerMark();
        const bool stored =
            calls.storeText(base, kServerMarkName, serverMarkText(mark)) == kFtpSucceeded;
        record->setServerMark(stored ? mark : std::string());
    };

    const std::set<std::string> galleryFiles(options.files.begin(), options.files.end());
    // The gallery's files in "bilder" and "html", then its root page: the
    // address of the published folder shows the gallery.
    struct ToSend {
        std::string localPath;
        std::string remoteName;
        std::string name;
    };
    std::vector<ToSend> toSend;
    for (const char* folder : {"bilder", "html"}) {
        const std::string localFolder = local + folder + '/';
        for (const files::DirectoryEntry& entry : files::listDirectory(localFolder, "*.*")) {
            const std::string remoteName = std::string(folder) + '/' + entry.name;
            if (!entry.isDirectory && galleryFiles.contains(remoteName))
                toSend.push_back({localFolder + entry.name, remoteName, entry.name});
        }
    }
    if (galleryFiles.contains(std::string(kRootPageName)) &&
        files::isRegularFile(local + std::string(kRootPageName)))
        toSend.push_back({local + std::string(kRootPageName), std::string(kRootPageName),
                          std::string(kRootPageName)});
    for (const ToSend& file : toSend) {
        const std::string& remoteName = file.remoteName;
        // A file that cannot be read is left to the transfer, which
        // reports it as it always has. One whose stamp still vouches for
        // the content the build knows is not read to learn it.
        const auto vouched = options.knownContents.find(remoteName);
        const std::optional<files::FileFingerprint> content = files::contentOf(
            file.localPath, vouched == options.knownContents.end() ? nullptr : &vouched->second);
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
        if (calls.givenUp()) {
            ++report.filesFailed;
            continue;
        }
        beforeChange();
        host.setStatusText("Upload :" + file.name);
        const FtpResult result =
            calls.run(FtpOperation::UploadWithProgress, base, file.localPath, remoteName);
        if (result == kFtpSucceeded) {
            ++report.filesSent;
            if (record && content)
                record->markSent(remoteName, *content);
        } else {
            ++report.filesFailed;
        }
    }
    report.connectionLost = calls.givenUp();

    if (options.removeStale && record && !calls.givenUp()) {
        std::vector<std::string> stale;
        for (const auto& [name, content] : record->sent())
            if (!galleryFiles.contains(name))
                stale.push_back(name);
        for (const std::string& name : stale) {
            beforeChange();
            const FtpResult result = calls.run(FtpOperation::DeleteFile, base, name);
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
