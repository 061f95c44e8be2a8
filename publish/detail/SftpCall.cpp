// The SFTP dialect of a session call: the host key checked against
// known_hosts and the trusted fingerprints, a password or a key file, paths
// below the login folder, and the upload under a temporary name, its size
// and its rename into place (SFTP's rename does not replace: the old file is
// moved aside first).

#include "files/InputFile.h"
#include "publish/Fingerprint.h"
#include "publish/detail/SessionCall.h"
#include "publish/detail/SshOffer.h"

#include <algorithm>
#include <optional>

namespace pf::publish::detail {

namespace {

// "folder/name", or name alone in the login folder.
std::string joinRemote(std::string_view folder, std::string_view name)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.remove_suffix(1);
    if (folder.empty())
        return std::string(name);
    if (name.empty())
        return std::string(folder);
    return std::string(folder) + (folder.back() == '/' ? "" : "/") + std::string(name);
}

// An SFTP URL path: below the login folder ("/~/...") unless absolute.
std::string sftpUrlPath(std::string_view path)
{
    if (!path.empty() && path.front() == '/')
        return remotePath(path);
    return "/~" + remotePath(path);
}

// An SFTP quote command's path argument: in double quotes, with the quote
// and the backslash escaped (libcurl's own reading of quoted paths). A relative path names a
// place below the login folder, as on SFTP servers the current folder is
// the login folder.
std::string sftpQuoted(std::string_view path)
{
    std::string quoted = "\"";
    for (const char c : path) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

// The SSH host key check, called by libcurl once libssh2 has looked the key
// up in the known_hosts file: a key known there passes, as does one the user
// trusted; a key that differs from the known one, or an unknown one, ends the
// connection before the login with the fingerprints kept for the message.
struct HostKeyCheck {
    const PeerTrust* trust = nullptr;
    FailureCause refusal = FailureCause::None;
    std::string fingerprint;
    std::string knownFingerprint;
    bool trustedByUser = false; // passed by the user's word, not known_hosts
    bool called = false;        // the key exchange got as far as the host key

    static int onKey(CURL*, const curl_khkey* known, const curl_khkey* found, curl_khmatch match,
                     void* self)
    {
        auto& check = *static_cast<HostKeyCheck*>(self);
        check.called = true;
        const auto fingerprintOf = [](const curl_khkey* key) -> std::string {
            if (!key || !key->key)
                return {};
            if (key->len == 0)
                return sshKeyFingerprintOfBase64(key->key).value_or(std::string());
            return sha256Fingerprint({reinterpret_cast<const std::uint8_t*>(key->key), key->len});
        };
        check.fingerprint = fingerprintOf(found);
        if (match == CURLKHMATCH_OK)
            return CURLKHSTAT_FINE;
        // The user's word counts over known_hosts: a key accepted now, or
        // the one the user trusted after known_hosts last named another.
        const bool byUser = check.trust && !check.fingerprint.empty() &&
                            (check.trust->stored == check.fingerprint ||
                             std::find(check.trust->accepted.begin(), check.trust->accepted.end(),
                                       check.fingerprint) != check.trust->accepted.end());
        if (byUser) {
            check.trustedByUser = true;
            return CURLKHSTAT_FINE;
        }
        if (match == CURLKHMATCH_MISMATCH) {
            check.refusal = FailureCause::HostKeyChanged;
            check.knownFingerprint = fingerprintOf(known);
            return CURLKHSTAT_REJECT;
        }
        if (check.trust && !check.trust->stored.empty()) {
            check.refusal = FailureCause::HostKeyChanged;
            check.knownFingerprint = check.trust->stored;
        } else {
            check.refusal = FailureCause::HostKeyUnknown;
        }
        return CURLKHSTAT_REJECT;
    }
};

// What libcurl says of an SFTP connection: whether it made one of its own
// or used the cached one, and whether the login went through.
struct SshTrace {
    bool connected = false;
    bool reused = false;
    bool authenticated = false;

    static int onTrace(CURL*, curl_infotype type, char* data, std::size_t size, void* self)
    {
        auto& trace = *static_cast<SshTrace*>(self);
        if (type != CURLINFO_TEXT)
            return 0;
        const std::string_view line(data, size);
        if (line.starts_with("Connected to"))
            trace.connected = true;
        else if (line.starts_with("Re-using existing connection"))
            trace.reused = true;
        else if (line.starts_with("Authentication complete"))
            trace.authenticated = true;
        return 0;
    }
};

// The words of a list of names: "a, b, c".
std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

class SftpCall : public CallBase {
public:
    using CallBase::CallBase;

    struct SftpOutcome {
        CURLcode code = CURLE_OK;
        bool loggedIn = false;
        curl_off_t size = -1; // a stat's size
        // A new connection reached the server, but no SSH session came
        // about before the host key (libssh2 found no method to agree on,
        // or the peer speaks no SSH).
        bool handshakeFailed = false;
    };

    // One SFTP perform: urlPath is the URL path, commands run before the
    // action, after it afterwards; purpose is the step it makes once logged
    // in. A cached connection that died before anything was sent is
    // replaced once.
    template <typename MakeBody>
    SftpOutcome performSftp(const std::string& urlPath, const Commands& commands,
                            const Commands& after, MakeBody makeBody, ServerStep purpose)
    {
        SftpOutcome outcome;
        CURL* easy = m_state.easy;
        Url url;
        if (!setUrl(url, "sftp", urlPath)) {
            outcome.code = CURLE_URL_MALFORMAT;
            fail(FailureCause::NoSuchHost);
            return outcome;
        }
        const std::string knownHosts =
            m_request.trust && !m_request.trust->knownHostsFile.empty()
                ? m_request.trust->knownHostsFile
                : std::string("/dev/null"); // without a file libcurl would check nothing
        bool fresh = false;
        for (int attempt = 0; attempt < 2; ++attempt) {
            const CallBody body = makeBody();
            HostKeyCheck check;
            check.trust = m_request.trust;
            SshTrace trace;
            curl_easy_reset(easy);
            setCommonOptions(easy, url, "sftp");
            curl_easy_setopt(easy, CURLOPT_USERNAME, m_request.user.c_str());
            if (m_request.keyFile.empty()) {
                curl_easy_setopt(easy, CURLOPT_SSH_AUTH_TYPES,
                                 static_cast<long>(CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD));
                curl_easy_setopt(easy, CURLOPT_PASSWORD, m_request.password.c_str());
            } else {
                // The password is the key's passphrase and never goes to the
                // server.
                curl_easy_setopt(easy, CURLOPT_SSH_AUTH_TYPES,
                                 static_cast<long>(CURLSSH_AUTH_PUBLICKEY));
                curl_easy_setopt(easy, CURLOPT_SSH_PRIVATE_KEYFILE, m_request.keyFile.c_str());
                curl_easy_setopt(easy, CURLOPT_KEYPASSWD, m_request.password.c_str());
            }
            curl_easy_setopt(easy, CURLOPT_SSH_KNOWNHOSTS, knownHosts.c_str());
            curl_easy_setopt(easy, CURLOPT_SSH_KEYFUNCTION, &HostKeyCheck::onKey);
            curl_easy_setopt(easy, CURLOPT_SSH_KEYDATA, &check);
            curl_easy_setopt(easy, CURLOPT_QUOTE, commands.get());
            curl_easy_setopt(easy, CURLOPT_POSTQUOTE, after.get());
            setBody(easy, body);
            curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &SshTrace::onTrace);
            curl_easy_setopt(easy, CURLOPT_DEBUGDATA, &trace);
            curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, fresh ? 1L : 0L);

            outcome.code = performWatched(easy, nullptr, [&]() -> StepAt {
                if (trace.reused || trace.authenticated)
                    return {purpose, {}};
                if (!trace.connected)
                    return {ServerStep::Connecting, {}};
                return {check.called ? ServerStep::Login : ServerStep::Handshake, {}};
            });
            const bool newConnection = madeConnection(easy);
            outcome.loggedIn =
                newConnection ? trace.authenticated : !endsConnection(outcome.code, m_request.kind);
            outcome.handshakeFailed = newConnection && trace.connected && !check.called &&
                                      !stopped() && outcome.code != CURLE_OK;
            curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &outcome.size);
            const bool moved =
                (body.passes && body.passes->started()) || (body.text && body.text->moved > 0);
            if (check.trustedByUser)
                m_state.trustedByUser = check.fingerprint;
            if (check.refusal != FailureCause::None) {
                m_state.failure.fingerprint = check.fingerprint;
                m_state.failure.knownFingerprint = check.knownFingerprint;
                fail(check.refusal);
                outcome.loggedIn = false;
                break;
            }
            if (!newConnection && !outcome.loggedIn && m_state.mayHaveConnection && !moved &&
                !stopped() && attempt == 0) {
                fresh = true;
                continue;
            }
            break;
        }
        return outcome;
    }

    void failSftpLogin(const SftpOutcome& outcome)
    {
        if (outcome.handshakeFailed) {
            failHandshake();
            return;
        }
        FailureCause cause = causeBeforeLogin(outcome.code, ConnectionKind::Sftp);
        fail(cause, cause == FailureCause::LoginRefused ? m_request.keyFile : std::string());
    }

    // No SSH session came about: libssh2 tells no more than that the keys
    // could not be exchanged, so the server's offer is read to say why. A
    // server whose host key kinds libssh2 cannot check (Debian 12's libssh2
    // against an RSA-only OpenSSH 8.8 or later) is told so, with what to do.
    void failHandshake()
    {
        const std::optional<SshOffer> offer =
            readSshOffer(m_endpoint.host, m_endpoint.port, m_state.timeLimit);
        if (!offer) {
            fail(FailureCause::NotAServer);
            return;
        }
        const std::vector<std::string> checkable = checkableHostKeyKinds();
        const bool anyCheckable = std::any_of(
            offer->hostKeyKinds.begin(), offer->hostKeyKinds.end(), [&](const std::string& kind) {
                return std::find(checkable.begin(), checkable.end(), kind) != checkable.end();
            });
        if (anyCheckable) {
            fail(FailureCause::SshHandshakeFailed);
            return;
        }
        m_state.failure.offeredHostKeys = joined(offer->hostKeyKinds);
        fail(FailureCause::HostKeyKindUnsupported);
    }

    FtpResult runSftp()
    {
        SessionState& state = m_state;
        const FtpSession::Request& request = m_request;
        std::string folder = request.folder;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        if (!request.keyFile.empty()) {
            files::InputFile key(request.keyFile);
            if (!key.isOpen()) {
                fail(FailureCause::KeyFileUnusable, request.keyFile);
                return kFtpNoConnection;
            }
        }
        const auto nothing = [] { return CallBody{}; };
        // The working folder must exist before anything lands in it: SFTP has
        // no folder to change into, so its existence is asked once.
        if (request.requireFolder && !folder.empty() && !state.enteredFolders.contains(folder)) {
            m_subject = folder;
            const SftpOutcome outcome = performSftp(sftpUrlPath(folder), Commands{}, Commands{},
                                                    nothing, ServerStep::EnterFolder);
            finish(outcome);
            if (!outcome.loggedIn) {
                failSftpLogin(outcome);
                return kFtpNoConnection;
            }
            if (outcome.code != CURLE_OK) {
                fail(endsConnection(outcome.code, ConnectionKind::Sftp)
                         ? FailureCause::ConnectionLost
                         : FailureCause::FolderRefused,
                     folder);
                // A folder the server never answered for could not be
                // entered either; a cancel is no fault of the folder.
                if (cancelled())
                    return kFtpFailed;
                return endsConnection(outcome.code, ConnectionKind::Sftp) && !stopped()
                           ? kFtpFailed
                           : kFtpFolderRefused;
            }
            state.enteredFolders.insert(folder);
        }

        switch (request.operation) {
        case FtpOperation::CreateFolder:
        case FtpOperation::DeleteFile: {
            const bool deletes = request.operation == FtpOperation::DeleteFile;
            const std::string target = joinRemote(folder, request.name1);
            m_subject = target;
            Commands commands;
            commands.add((deletes ? "rm " : "mkdir ") + sftpQuoted(target));
            if (!commands.complete())
                return kFtpNoSession;
            // The login folder as the URL: on a folder without a body libcurl
            // does nothing but the commands.
            const SftpOutcome outcome =
                performSftp("/~/", commands, Commands{}, nothing,
                            deletes ? ServerStep::DeleteFile : ServerStep::MakeFolder);
            finish(outcome);
            if (!outcome.loggedIn) {
                failSftpLogin(outcome);
                return kFtpNoConnection;
            }
            if (outcome.code != CURLE_OK)
                fail(outcome.code == CURLE_QUOTE_ERROR ? FailureCause::FileRefused
                                                       : causeAfterLogin(outcome.code, nullptr),
                     target);
            return outcome.code == CURLE_OK ? kFtpSucceeded : kFtpFailed;
        }
        case FtpOperation::StoreText:
        case FtpOperation::ReadText: {
            const bool stores = request.operation == FtpOperation::StoreText;
            const std::string target = joinRemote(folder, request.name2);
            m_subject = target;
            TextTransfer text;
            const auto makeBody = [&]() {
                CallBody body;
                text = TextTransfer{};
                if (stores) {
                    text.outgoing = request.text;
                    body.kind = CallBody::Kind::Text;
                } else {
                    if (request.received)
                        request.received->clear();
                    text.incoming = request.received;
                    body.kind = CallBody::Kind::Download;
                }
                body.text = &text;
                return body;
            };
            const SftpOutcome outcome =
                performSftp(sftpUrlPath(target), Commands{}, Commands{}, makeBody,
                            stores ? ServerStep::Sending : ServerStep::Reading);
            finish(outcome);
            if (!outcome.loggedIn) {
                failSftpLogin(outcome);
                return kFtpNoConnection;
            }
            if (outcome.code != CURLE_OK)
                fail(causeAfterLogin(outcome.code, nullptr), target);
            return outcome.code == CURLE_OK ? kFtpSucceeded : kFtpFailed;
        }
        case FtpOperation::UploadWithProgress:
            break;
        }

        const std::string finalName = joinRemote(folder, request.name2);
        const std::string sentName = joinRemote(folder, temporaryNameOf(request.name2));
        m_subject = finalName;
        std::optional<UploadPasses> passes;
        const auto makeBody = [&]() {
            passes.emplace(request.name1, request.progress);
            CallBody body;
            body.kind = CallBody::Kind::Upload;
            body.passes = &*passes;
            return body;
        };
        SftpOutcome outcome = performSftp(sftpUrlPath(sentName), Commands{}, Commands{}, makeBody,
                                          ServerStep::Sending);
        finish(outcome);
        if (outcome.loggedIn && !stopped() && refusedAsFile(outcome.code)) {
            // A file left under the temporary name by an upload that broke
            // off may not be writable (a server that keeps uploads
            // read-only). The name is our own: it goes, and the file is
            // sent once more.
            Commands clear;
            clear.add("*rm " + sftpQuoted(sentName));
            if (!clear.complete())
                return kFtpNoSession;
            outcome = performSftp(sftpUrlPath(sentName), clear, Commands{}, makeBody,
                                  ServerStep::Sending);
            finish(outcome);
        }
        if (!outcome.loggedIn) {
            failSftpLogin(outcome);
            return kFtpNoConnection;
        }
        const bool nothingToSend = !passes->hasPasses();
        if (!cancelled())
            passes->runRemainingPasses();
        if (outcome.code != CURLE_OK) {
            fail(causeAfterLogin(outcome.code, nullptr), finalName);
            return nothingToSend ? kFtpNoSession : kFtpFailed;
        }
        // What arrived, as the server's stat tells.
        outcome = performSftp(sftpUrlPath(sentName), Commands{}, Commands{}, nothing,
                              ServerStep::CheckingSize);
        finish(outcome);
        if (outcome.code != CURLE_OK || !outcome.loggedIn) {
            fail(endsConnection(outcome.code, ConnectionKind::Sftp) ? FailureCause::ConnectionLost
                                                                    : FailureCause::FileRefused,
                 finalName);
            return kFtpFailed;
        }
        if (outcome.size >= 0 && static_cast<std::uint64_t>(outcome.size) != passes->bytesRead()) {
            m_state.failure.bytesSent = static_cast<long long>(passes->bytesRead());
            m_state.failure.bytesArrived = static_cast<long long>(outcome.size);
            fail(FailureCause::SizeMismatch, finalName);
            return kFtpFailed;
        }
        if (!renameIntoPlace(sentName, finalName))
            return kFtpFailed;
        return nothingToSend ? kFtpNoSession : kFtpSucceeded;
    }

private:
    // SFTP's answers that refuse the file itself (no permission, a failure
    // of the server's file system), not the connection.
    static bool refusedAsFile(CURLcode code)
    {
        return code == CURLE_REMOTE_ACCESS_DENIED || code == CURLE_UPLOAD_FAILED ||
               code == CURLE_SSH || code == CURLE_QUOTE_ERROR;
    }

    // Into place. SFTP's rename (protocol version 3, as OpenSSH speaks it)
    // does not replace an existing file: the old one is moved aside, the new
    // one takes its name, the old one goes. The file is missing only between
    // two renames on the server, never half-written.
    //
    // A connection that ended between those renames leaves the old file
    // aside, under a name of our own that blocks the next move aside and so
    // every later upload of the file. When the renames are refused, the old
    // file goes back if it was moved, that leftover aside is removed, and
    // the renames are made once more.
    bool renameIntoPlace(const std::string& sentName, const std::string& finalName)
    {
        const std::size_t slash = finalName.rfind('/');
        const std::string asideName =
            slash == std::string::npos
                ? "." + finalName + ".pf-alt"
                : finalName.substr(0, slash + 1) + "." + finalName.substr(slash + 1) + ".pf-alt";
        const auto nothing = [] { return CallBody{}; };
        SftpOutcome outcome;
        for (int attempt = 0; attempt < 2; ++attempt) {
            Commands rename;
            if (attempt > 0)
                rename.add("*rm " + sftpQuoted(asideName));
            rename.add("*rename " + sftpQuoted(finalName) + " " + sftpQuoted(asideName));
            rename.add("rename " + sftpQuoted(sentName) + " " + sftpQuoted(finalName));
            rename.add("*rm " + sftpQuoted(asideName));
            if (!rename.complete())
                return false;
            outcome = performSftp("/~/", rename, Commands{}, nothing, ServerStep::Renaming);
            finish(outcome);
            if (outcome.code == CURLE_OK)
                return true;
            if (!outcome.loggedIn || stopped())
                break;
            // The old file back in its place, if it was moved aside.
            Commands restore;
            restore.add("*rename " + sftpQuoted(asideName) + " " + sftpQuoted(finalName));
            if (!restore.complete())
                break;
            finish(performSftp("/~/", restore, Commands{}, nothing, ServerStep::Renaming));
            if (stopped())
                break;
        }
        fail(endsConnection(outcome.code, ConnectionKind::Sftp) ? FailureCause::ConnectionLost
                                                                : FailureCause::RenameRefused,
             finalName);
        return false;
    }

    // After each perform: whether the connection is gone (a host key refused
    // ends it on purpose, and a cancel is the user's: neither is a loss of
    // the connection), and whether a later call may find it still there.
    void finish(const SftpOutcome& outcome)
    {
        const bool ended = endsConnection(outcome.code, ConnectionKind::Sftp);
        const bool refusedKey = m_state.failure.cause == FailureCause::HostKeyUnknown ||
                                m_state.failure.cause == FailureCause::HostKeyChanged;
        m_state.lost = ended && !refusedKey && !cancelled();
        m_state.mayHaveConnection = outcome.loggedIn && !ended && !stopped();
    }
};

} // namespace

FtpResult runSftpCall(SessionState& state, const FtpSession::Request& request,
                      const FtpEndpoint& endpoint)
{
    SftpCall call(state, request, endpoint);
    return call.runSftp();
}

} // namespace pf::publish::detail
