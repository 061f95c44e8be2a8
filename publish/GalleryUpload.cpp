#include "publish/GalleryUpload.h"

#include "common/Reasons.h"
#include "files/DirectoryListing.h"
#include "files/FileOperations.h"
#include "publish/Fingerprint.h"
#include "publish/ServerMark.h"
#include "publish/TrustedHosts.h"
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

bool UploadHost::askTrust(const TrustQuestion&)
{
    return false;
}

bool UploadHost::askSendUnencrypted(std::string_view)
{
    return false;
}

std::string trustQuestionText(const TrustQuestion& question)
{
    const bool certificate = question.kind != ConnectionKind::Sftp;
    const std::string what = certificate ? "das Zertifikat" : "den SSH-Schlüssel";
    const std::string hex = fingerprintAsHex(question.fingerprint);
    std::string text;
    if (question.knownFingerprint.empty()) {
        text = certificate ? "Der Server „" + question.server +
                                 "“ weist sich mit einem Zertifikat aus, das nicht überprüft "
                                 "werden kann (" +
                                 question.problem + ")."
                           : "Der Server „" + question.server +
                                 "“ ist noch unbekannt: Sein SSH-Schlüssel steht weder in "
                                 "~/.ssh/known_hosts noch in der Liste vertrauter Server.";
    } else {
        text = "Achtung: Der Server „" + question.server + "“ zeigt nicht mehr " + what +
               ", dem Sie vertraut haben!\rVorher: " + question.knownFingerprint +
               "\rDas kann ein Angriff sein, oder der Anbieter hat " + what +
               " erneuert. Fragen Sie im Zweifel bei ihm nach.";
    }
    text += "\r\rFingerabdruck (SHA-256):\r" + question.fingerprint;
    if (certificate && !hex.empty())
        text += "\r" + hex;
    text += "\r\rStimmt er mit dem überein, den Ihr Anbieter nennt? Möchten Sie " + what +
            " für diesen Server als vertrauenswürdig speichern?";
    return text;
}

std::string unencryptedQuestionText(std::string_view server)
{
    return "Der Server „" + std::string(server) +
           "“ bietet keine Verschlüsselung (TLS) an.\rKennwort und Dateien würden unverschlüsselt "
           "gesendet: Jeder auf dem Weg könnte sie mitlesen.\r\rDiesmal unverschlüsselt an diesen "
           "Server senden?";
}

std::string confirmChangeText(const TrustQuestion& question)
{
    return "Nur wenn Ihr Anbieter Ihnen diesen neuen Fingerabdruck genannt hat:\r" +
           question.fingerprint + "\r\rGeben Sie zur Bestätigung seine ersten " +
           std::to_string(kConfirmedCharacters) + " Zeichen nach „SHA256:“ ein.";
}

bool confirmsFingerprint(std::string_view typed, std::string_view fingerprint)
{
    constexpr std::string_view kPrefix = "SHA256:";
    const auto trimmed = [](std::string_view text) {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.remove_suffix(1);
        return text;
    };
    typed = trimmed(typed);
    if (typed.starts_with(kPrefix))
        typed.remove_prefix(kPrefix.size());
    if (!fingerprint.starts_with(kPrefix))
        return false;
    fingerprint.remove_prefix(kPrefix.size());
    // Base64 tells capitals from small letters: the characters must match
    // exactly, and there must be enough of them to be read off the screen
    // on purpose.
    return typed.size() >= kConfirmedCharacters && fingerprint.starts_with(typed);
}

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
                UploadHost& host)
        : m_connection(connection), m_options(options), m_host(host), m_session(options.timeLimit),
          m_trustedHosts(TrustedHosts::load(options.trustFile))
    {
        m_keepAliveOnly.host = &host;
        const int defaultPort =
            options.port == kKindsDefaultPort ? defaultPortOf(connection.kind) : options.port;
        if (const auto endpoint = parseFtpHost(connection.host, defaultPort)) {
            m_endpoint = *endpoint;
            m_trust.stored =
                m_trustedHosts.fingerprintOf(connection.kind, endpoint->host, endpoint->port)
                    .value_or(std::string());
        }
        for (const std::string& fingerprint : options.trustedFingerprints)
            if (const auto parsed = parseFingerprint(fingerprint))
                m_trust.accepted.push_back(*parsed);
        m_trust.knownHostsFile = options.knownHostsFile;
        m_trust.certificateAuthorities = options.certificateAuthorities;
    }

    FtpResult run(FtpOperation operation, const std::string& folder, const std::string& name1,
                  const std::string& name2 = {})
    {
        FtpSession::Request request = requestFor(operation, folder);
        request.name1 = name1;
        request.name2 = name2;
        return run(request);
    }

    // The first call, which logs in: a server not trusted yet or without TLS
    // is put to the user, and the call made again on a Yes. A fingerprint
    // the connection was accepted by on the user's word is stored for the
    // server. A server the user trusted that now offers no TLS is never
    // asked about: that is how someone in between looks who strips the
    // encryption to read the password, and the answer must not be left to a
    // hasty click.
    FtpResult login(const std::string& folder, const std::string& name)
    {
        for (;;) {
            const FtpResult result = run(FtpOperation::CreateFolder, folder, name);
            const TransferFailure& failure = m_session.lastFailure();
            if (result != kFtpNoConnection) {
                rememberTrust();
                return result;
            }
            if (failure.asksForTrust() && !m_askedFor.contains(failure.fingerprint)) {
                m_askedFor.insert(failure.fingerprint);
                TrustQuestion question;
                question.kind = m_connection.kind;
                question.server = serverText();
                question.fingerprint = failure.fingerprint;
                question.knownFingerprint = failure.knownFingerprint;
                question.problem = failure.certificateProblem;
                if (m_host.askTrust(question)) {
                    m_trust.accepted.push_back(failure.fingerprint);
                    continue;
                }
            } else if (failure.cause == FailureCause::NoTls && !m_trust.stored.empty()) {
                m_refusal = failure;
                m_refusal->cause = FailureCause::EncryptionDisappeared;
            } else if (failure.cause == FailureCause::NoTls && !m_allowUnencrypted &&
                       !m_askedUnencrypted) {
                m_askedUnencrypted = true;
                if (m_host.askSendUnencrypted(serverText())) {
                    m_allowUnencrypted = true;
                    continue;
                }
            }
            return result;
        }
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
    // The user cancelled during a call, or between calls.
    bool cancelled() const
    {
        return m_session.lastFailure().cause == FailureCause::Cancelled ||
               m_host.transferCancelled();
    }
    const TransferFailure& lastFailure() const
    {
        return m_refusal ? *m_refusal : m_session.lastFailure();
    }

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
        bool transferCancelled() override { return host && host->transferCancelled(); }
    };

    FtpSession::Request requestFor(FtpOperation operation, const std::string& folder) const
    {
        FtpSession::Request request;
        request.kind = m_connection.kind;
        request.host = m_connection.host;
        request.user = m_connection.user;
        request.password = m_connection.password;
        request.port = m_options.port;
        request.folder = folder;
        request.progress = &m_host;
        request.operation = operation;
        request.activeMode = m_connection.activeMode;
        request.keyFile = m_connection.kind == ConnectionKind::Sftp ? m_connection.keyFile : "";
        request.trust = &m_trust;
        request.allowUnencrypted = m_allowUnencrypted;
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

    // "host:port", an IPv6 address in brackets.
    std::string serverText() const
    {
        const bool ipv6 = m_endpoint.host.find(':') != std::string::npos;
        return (ipv6 ? "[" + m_endpoint.host + "]" : m_endpoint.host) + ":" +
               std::to_string(m_endpoint.port);
    }

    // Stores the fingerprint the server was accepted by on the user's word,
    // when the list does not hold it yet.
    void rememberTrust()
    {
        const std::string& fingerprint = m_session.fingerprintTrustedByUser();
        if (fingerprint.empty() || fingerprint == m_trust.stored || m_options.trustFile.empty())
            return;
        m_trustedHosts.trust(m_connection.kind, m_endpoint.host, m_endpoint.port, fingerprint);
        m_trust.stored = fingerprint;
        if (Status saved = m_trustedHosts.save(); !saved)
            m_host.showMessage("Hinweis",
                               reasonText(Reason::TrustFileNotWritten, {m_options.trustFile}) +
                                   "\r" + saved.error());
    }

    const ConnectionSettings& m_connection;
    const UploadOptions& m_options;
    UploadHost& m_host;
    FtpSession m_session;
    TrustedHosts m_trustedHosts;
    FtpEndpoint m_endpoint;
    PeerTrust m_trust;
    std::set<std::string> m_askedFor;
    bool m_allowUnencrypted = false;
    bool m_askedUnencrypted = false;
    // Why the login was refused here rather than by the server.
    std::optional<TransferFailure> m_refusal;
    KeepAliveOnly m_keepAliveOnly;
    int m_lostInARow = 0;
};

// The levels of a remote folder, each to be made in turn: "web/galerie"
// gives "web" and "web/galerie", "/srv/www" gives "/srv" and "/srv/www".
std::vector<std::string> folderLevels(const std::string& folder)
{
    std::vector<std::string> levels;
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string level = folder.substr(0, slash);
        if (!level.empty() && level != "/" && level.back() != '/' &&
            (levels.empty() || levels.back() != level))
            levels.push_back(level);
        if (slash == std::string::npos)
            break;
    }
    return levels;
}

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
    const auto failWith = [&](const TransferFailure& failure) {
        report.failure = failure;
        if (failure.cause == FailureCause::Cancelled) {
            // The user knows: no error to confirm.
            report.cancelled = true;
            host.hideUploadControls();
            return report;
        }
        return failBeforeSending(failureText(failure));
    };

    // Folder creations and transfers share one base folder, so the files land
    // in the folders just made, side by side as the pages' "../bilder/" and
    // "../html/" links expect.
    const std::string& base = options.remoteFolder;
    if (Status texts = checkUploadTexts(connection, base); !texts)
        return failBeforeSending(texts.error());

    UploadCalls calls(connection, options, host);
    // A missing base folder is made level by level from the login folder (a
    // refusal is fine: it may exist); whether it can be entered tells the
    // next call. The first call logs in, with the questions on the way.
    bool loggedIn = false;
    for (const std::string& level : folderLevels(base)) {
        const FtpResult made = loggedIn
                                   ? calls.run(FtpOperation::CreateFolder, std::string(), level)
                                   : calls.login(std::string(), level);
        if (made == kFtpNoSession || made == kFtpNoConnection)
            return failWith(calls.lastFailure());
        loggedIn = true;
    }
    const FtpResult first =
        loggedIn ? calls.run(FtpOperation::CreateFolder, base, "html") : calls.login(base, "html");
    if (first == kFtpNoSession || first == kFtpNoConnection)
        return failWith(calls.lastFailure());
    if (first == kFtpFolderRefused)
        return failWith(calls.lastFailure());
    report.connected = true;
    // An existing folder (0) is as good as a new one for sending; but a
    // folder made now (1) was missing, and the record's files with it.
    const FtpResult pictures = calls.run(FtpOperation::CreateFolder, base, "bilder");
    const bool foldersWereThere = first != kFtpSucceeded && pictures != kFtpSucceeded;
    // A cancel from here on leaves the rest unsent; the record keeps what it
    // knew of those files.
    const auto stopsForCancel = [&] {
        if (!report.cancelled && calls.cancelled()) {
            report.cancelled = true;
            report.failure = TransferFailure{};
            report.failure.cause = FailureCause::Cancelled;
        }
        return report.cancelled;
    };

    std::string local = outputFolder;
    if (local.empty() || local.back() != '/')
        local += '/';
    // The login reached the server, so the host text names one.
    const std::optional<UploadTarget> target = uploadTargetOf(
        connection.host,
        options.port == kKindsDefaultPort ? defaultPortOf(connection.kind) : options.port,
        connection.user, base);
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
    const std::set<std::string> unwritten(options.unwrittenFiles.begin(),
                                          options.unwrittenFiles.end());
    // The gallery's files in "bilder" and "html", then its root page: the
    // address of the published folder shows the gallery.
    struct ToSend {
        std::string localPath;
        std::string remoteName;
        std::string name;
        bool inRealFolder = true;
    };
    std::vector<ToSend> toSend;
    for (const char* folder : {"bilder", "html"}) {
        const std::string localFolder = local + folder + '/';
        const std::optional<files::FileStatus> folderStatus =
            files::fileStatus(local + folder, files::FollowLinks::No);
        const bool realFolder = folderStatus && folderStatus->kind == files::FileKind::Folder;
        for (const files::DirectoryEntry& entry : files::listDirectory(localFolder, "*.*")) {
            const std::string remoteName = std::string(folder) + '/' + entry.name;
            if (!entry.isDirectory && galleryFiles.contains(remoteName))
                toSend.push_back({localFolder + entry.name, remoteName, entry.name, realFolder});
        }
    }
    if (galleryFiles.contains(std::string(kRootPageName)) &&
        files::fileStatus(local + std::string(kRootPageName), files::FollowLinks::No))
        toSend.push_back({local + std::string(kRootPageName), std::string(kRootPageName),
                          std::string(kRootPageName)});
    for (const ToSend& file : toSend) {
        const std::string& remoteName = file.remoteName;
        if (stopsForCancel()) {
            ++report.filesFailed;
            continue;
        }
        // What stands at a gallery file's place and is not what the build
        // wrote there stays at home, named.
        const std::optional<files::FileStatus> status =
            files::fileStatus(file.localPath, files::FollowLinks::No);
        if (!file.inRealFolder || !status || status->kind != files::FileKind::Regular) {
            report.leftOut.push_back(reasonText(Reason::UploadFileNotRegular, {file.localPath}));
            continue;
        }
        if (unwritten.contains(remoteName)) {
            report.leftOut.push_back(reasonText(Reason::UploadFileNotWritten, {file.localPath}));
            continue;
        }
        // A file that cannot be read is left to the transfer, which
        // reports it as it always has. One whose stamp still vouches for
        // the content the build knows is not read to learn it; one read
        // that holds other content is not the build's.
        const auto vouched = options.knownContents.find(remoteName);
        const files::KnownContent* built =
            vouched == options.knownContents.end() ? nullptr : &vouched->second;
        const std::optional<files::FileFingerprint> content =
            files::contentOf(file.localPath, built, files::FollowLinks::No);
        if (built && content && *content != built->content) {
            report.leftOut.push_back(reasonText(Reason::UploadFileNotAsBuilt, {file.localPath}));
            continue;
        }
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
            if (!report.failure.failed())
                report.failure = calls.lastFailure();
        }
    }
    report.connectionLost = calls.givenUp() && !stopsForCancel();

    if (options.removeStale && record && !calls.givenUp() && !stopsForCancel()) {
        std::vector<std::string> stale;
        for (const auto& [name, content] : record->sent())
            if (!galleryFiles.contains(name))
                stale.push_back(name);
        for (const std::string& name : stale) {
            if (stopsForCancel())
                break;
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

    // After a cancel the job says what was left unsent; nothing to confirm
    // here.
    if (const std::string summary = uploadSummaryText(report);
        !summary.empty() && !report.cancelled)
        host.showSummary("Meldung:", summary);
    host.hideUploadControls();
    return report;
}

} // namespace pf::publish
