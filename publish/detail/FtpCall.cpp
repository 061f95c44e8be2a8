// The FTP dialect of a session call, plain and with explicit TLS (ftps):
// the working folder, the certificate check, passive and active mode, the
// upload under a temporary name, its size and its rename into place.

#include "common/Reasons.h"
#include "publish/Fingerprint.h"
#include "publish/detail/SessionCall.h"

#include <openssl/x509_vfy.h>

#include <algorithm>
#include <optional>

namespace pf::publish::detail {

namespace {

// A public key pin no certificate can meet: a connection with it ends in the
// TLS handshake, before any command, after libcurl has read the certificate.
constexpr const char* kImpossiblePin = "sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";

// Attempts of one call: a dead cached connection, a certificate trusted on
// the way, a TLS version to fall back to, each costs one.
constexpr int kMaxAttempts = 4;

// The German words for why a certificate did not verify: OpenSSL's
// verification result tells what is wrong with the chain; a chain that is
// fine (libcurl checks the host name itself, after the chain) leaves the
// name, which the certificate itself tells.
std::string certificateProblem(long verifyResult, const std::string& host, bool namesHost)
{
    switch (verifyResult) {
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return reasonText(Reason::CertificateSelfSigned);
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return reasonText(Reason::CertificateUnknownIssuer);
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return reasonText(Reason::CertificateOutOfDate);
    default:
        return namesHost ? reasonText(Reason::CertificateUnverifiable)
                         : reasonText(Reason::CertificateOtherName, {host});
    }
}

// What an FTP call waits for, told by the last command it sent: that
// command's reply, or what follows it (the TLS handshake after AUTH, the
// data connection after EPSV, the data after STOR).
StepAt ftpStep(const FtpConversation& replies)
{
    const FtpExchange* latest = replies.latest();
    if (!latest || latest->verb.empty())
        return {ServerStep::Connecting, {}};
    const auto is = [&](std::initializer_list<std::string_view> verbs) {
        return std::find(verbs.begin(), verbs.end(), latest->verb) != verbs.end();
    };
    if (is({"AUTH", "PBSZ", "PROT", "CCC"}))
        return {ServerStep::Handshake, {}};
    if (is({"USER", "PASS", "ACCT", "PWD"}))
        return {ServerStep::Login, {}};
    if (is({"CWD"}))
        return {ServerStep::EnterFolder, latest->argument};
    if (is({"MKD"}))
        return {ServerStep::MakeFolder, latest->argument};
    if (is({"DELE"}))
        return {ServerStep::DeleteFile, latest->argument};
    if (is({"TYPE", "EPSV", "PASV", "EPRT", "PORT"}))
        return {ServerStep::DataConnection, {}};
    if (is({"STOR", "APPE"}))
        return {ServerStep::Sending, {}};
    if (is({"RETR"}))
        return {ServerStep::Reading, {}};
    if (is({"SIZE"}))
        return {ServerStep::CheckingSize, {}};
    if (is({"RNFR", "RNTO"}))
        return {ServerStep::Renaming, {}};
    return {};
}

bool trusts(const PeerTrust* trust, const std::string& fingerprint)
{
    if (!trust || fingerprint.empty())
        return false;
    return trust->stored == fingerprint || std::find(trust->accepted.begin(), trust->accepted.end(),
                                                     fingerprint) != trust->accepted.end();
}

class FtpCall : public CallBase {
public:
    using CallBase::CallBase;

    // TLS 1.2 at least; only 1.2 once 1.3 broke the session reuse.
    long tlsVersions() const
    {
        return m_state.tls12Only ? static_cast<long>(CURL_SSLVERSION_TLSv1_2) |
                                       static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2)
                                 : static_cast<long>(CURL_SSLVERSION_TLSv1_2);
    }

    void setTlsOptions(CURL* easy)
    {
        if (m_request.kind != ConnectionKind::Ftps) {
            curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_NONE));
            return;
        }
        curl_easy_setopt(
            easy, CURLOPT_USE_SSL,
            static_cast<long>(m_request.allowUnencrypted ? CURLUSESSL_TRY : CURLUSESSL_ALL));
        curl_easy_setopt(easy, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
        curl_easy_setopt(easy, CURLOPT_FTP_SSL_CCC, static_cast<long>(CURLFTPSSL_CCC_NONE));
        curl_easy_setopt(easy, CURLOPT_SSLVERSION, tlsVersions());
        if (m_request.trust && !m_request.trust->certificateAuthorities.empty())
            curl_easy_setopt(easy, CURLOPT_CAINFO, m_request.trust->certificateAuthorities.c_str());
        if (m_state.tlsPin.empty()) {
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        } else {
            // The certificate the user trusted does not verify by itself;
            // its public key must be the one we looked at.
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L);
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
            curl_easy_setopt(easy, CURLOPT_PINNEDPUBLICKEY, m_state.tlsPin.c_str());
        }
    }

    // Fetches the certificate of a server that did not verify, on a
    // connection of its own that ends in the TLS handshake (no login is
    // sent), and decides: a trusted fingerprint gives the pin to connect
    // with; any other ends the call with the fingerprint for the message.
    std::optional<std::string> checkUnverifiedCertificate(long verifyResult)
    {
        Easy probe(curl_easy_init());
        Url url;
        if (!probe || !setUrl(url, "ftp", "/")) {
            fail(FailureCause::TlsFailed);
            return std::nullopt;
        }
        CURL* easy = probe.get();
        setCommonOptions(easy, url, "ftp");
        curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        curl_easy_setopt(easy, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
        curl_easy_setopt(easy, CURLOPT_SSLVERSION, tlsVersions());
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
        curl_easy_setopt(easy, CURLOPT_CERTINFO, 1L);
        curl_easy_setopt(easy, CURLOPT_PINNEDPUBLICKEY, kImpossiblePin);
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        FtpConversation replies;
        curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &FtpConversation::onTrace);
        curl_easy_setopt(easy, CURLOPT_DEBUGDATA, &replies);
        (void)performWatched(easy, &replies, [&] { return ftpStep(replies); });

        std::optional<CertificateIdentity> identity;
        bool namesHost = false;
        curl_certinfo* chain = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_CERTINFO, &chain) == CURLE_OK && chain &&
            chain->num_of_certs > 0) {
            for (curl_slist* field = chain->certinfo[0]; field && !identity; field = field->next) {
                if (!std::string_view(field->data).starts_with("Cert:"))
                    continue;
                const std::string_view pem = std::string_view(field->data).substr(5);
                identity = identifyCertificate(pem);
                namesHost = certificateNamesHost(pem, m_endpoint.host);
            }
        }
        if (!identity) {
            fail(FailureCause::TlsFailed);
            return std::nullopt;
        }
        if (trusts(m_request.trust, identity->fingerprint)) {
            m_state.trustedByUser = identity->fingerprint;
            return identity->publicKeyPin;
        }
        m_state.failure.fingerprint = identity->fingerprint;
        if (m_request.trust && !m_request.trust->stored.empty()) {
            m_state.failure.knownFingerprint = m_request.trust->stored;
            fail(FailureCause::CertificateChanged);
        } else {
            m_state.failure.certificateProblem =
                certificateProblem(verifyResult, m_endpoint.host, namesHost);
            fail(FailureCause::CertificateUnknown);
        }
        return std::nullopt;
    }

    // The data connection failed although the login went through. Under
    // TLS 1.3 that is how a server that wants the control connection's
    // session reused on the data connection refuses: the session ticket
    // arrives after the handshake and is not always there when the data
    // connection starts (vsftpd: "522 SSL connection failed: session reuse
    // required", or it just closes the data connection). TLS 1.2 carries the
    // session in the handshake itself.
    static bool dataConnectionRefused(CURLcode code, const FtpConversation& replies)
    {
        for (const char* verb : {"STOR", "RETR", "LIST", "NLST"}) {
            const detail::FtpExchange* transfer = replies.last(verb);
            if (!transfer)
                continue;
            // 426: the data connection closed in the middle; the server
            // may not have been able to say more before it went.
            if (transfer->worstReply == 522 || transfer->worstReply == 425 ||
                transfer->worstReply == 426)
                return true;
            // Any other refusal is about the file itself (552 disk full, 553
            // a name refused) and TLS 1.2 would not change it.
            if (transfer->worstReply >= 400)
                return false;
            switch (code) {
            case CURLE_SSL_CONNECT_ERROR:
            case CURLE_SEND_ERROR:
            case CURLE_RECV_ERROR:
            case CURLE_PARTIAL_FILE:
            case CURLE_GOT_NOTHING:
            case CURLE_FTP_ACCEPT_FAILED:
                return true;
            default:
                break;
            }
        }
        return false;
    }

    struct FtpOutcome {
        CURLcode code = CURLE_OK;
        bool loggedIn = false;
        FtpConversation replies;
    };

    // One FTP perform with its retries: a cached connection that died before
    // anything was sent, a certificate to look at, TLS 1.2 for the data
    // connections. path is the URL path, commands go before the action,
    // after it afterwards. makeBody (re)starts what is sent or received.
    template <typename MakeBody>
    FtpOutcome performFtp(const std::string& path, const Commands& commands, const Commands& after,
                          MakeBody makeBody, bool fresh)
    {
        FtpOutcome outcome;
        CURL* easy = m_state.easy;
        Url url;
        if (!setUrl(url, "ftp", path)) {
            outcome.code = CURLE_URL_MALFORMAT;
            fail(FailureCause::NoSuchHost);
            return outcome;
        }
        bool retriedDeadConnection = false;
        for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
            const CallBody body = makeBody();
            outcome.replies = FtpConversation{};
            curl_easy_reset(easy);
            setCommonOptions(easy, url, "ftp");
            curl_easy_setopt(easy, CURLOPT_USERNAME, m_request.user.c_str());
            curl_easy_setopt(easy, CURLOPT_PASSWORD, m_request.password.c_str());
            // Passive unless asked otherwise: EPSV, then PASV. Active: EPRT,
            // then PORT, on the control connection's address.
            if (m_request.activeMode)
                curl_easy_setopt(easy, CURLOPT_FTPPORT, "-");
            curl_easy_setopt(easy, CURLOPT_FTP_USE_EPSV, 1L);
            curl_easy_setopt(easy, CURLOPT_FTP_USE_EPRT, 1L);
            curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
            curl_easy_setopt(easy, CURLOPT_TRANSFERTEXT, 0L);
            curl_easy_setopt(easy, CURLOPT_QUOTE, commands.get());
            curl_easy_setopt(easy, CURLOPT_POSTQUOTE, after.get());
            setTlsOptions(easy);
            setBody(easy, body);
            curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &FtpConversation::onTrace);
            curl_easy_setopt(easy, CURLOPT_DEBUGDATA, &outcome.replies);
            curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, fresh ? 1L : 0L);

            outcome.code =
                performWatched(easy, &outcome.replies, [&] { return ftpStep(outcome.replies); });
            outcome.loggedIn = outcome.replies.loggedIn();
            const bool moved =
                (body.passes && body.passes->started()) || (body.text && body.text->moved > 0);
            // A step without an answer for the time limit, or the user's
            // cancel, is no reason to try again.
            if (stopped())
                break;

            if (m_request.kind == ConnectionKind::Ftps && !outcome.loggedIn &&
                (outcome.code == CURLE_PEER_FAILED_VERIFICATION ||
                 outcome.code == CURLE_SSL_PINNEDPUBKEYNOTMATCH)) {
                long verifyResult = 0;
                curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
                // A pinned key that no longer matches: the certificate
                // changed since we looked; look again.
                m_state.tlsPin.clear();
                const std::optional<std::string> pin = checkUnverifiedCertificate(verifyResult);
                if (!pin)
                    break;
                m_state.tlsPin = *pin;
                fresh = true;
                continue;
            }
            if (!outcome.loggedIn && m_state.mayHaveConnection && !retriedDeadConnection &&
                !moved && !outcome.replies.foreign() && isTransportError(outcome.code)) {
                // The cached connection died under us before anything was
                // sent: a call of its own would have logged in anew.
                retriedDeadConnection = true;
                fresh = true;
                continue;
            }
            if (m_request.kind == ConnectionKind::Ftps && outcome.loggedIn && !m_state.tls12Only &&
                outcome.code != CURLE_OK && dataConnectionRefused(outcome.code, outcome.replies)) {
                m_state.tls12Only = true;
                fresh = true;
                continue;
            }
            break;
        }
        return outcome;
    }

    // The server refused to store the file under its temporary name, for
    // another reason than a full disk.
    bool storeRefused(const FtpOutcome& outcome) const
    {
        if (stopped() || !outcome.loggedIn || outcome.code == CURLE_OK)
            return false;
        const detail::FtpExchange* store = outcome.replies.last("STOR");
        return store && store->worstReply >= 500 && store->worstReply != 552;
    }

    // A transfer that failed after the login; the store's reply, when it
    // told (552), goes with the cause.
    void failTransfer(CURLcode code, const FtpConversation& replies, const std::string& name)
    {
        for (const char* verb : {"STOR", "APPE", "RETR"})
            if (const detail::FtpExchange* transfer = replies.last(verb);
                transfer && transfer->worstReply >= 400)
                m_state.failure.reply = transfer->worstReply;
        fail(causeAfterLogin(code, &replies), name);
    }

    // After a call that did not log in: why not.
    void failLogin(const FtpOutcome& outcome)
    {
        if (outcome.replies.foreign()) {
            fail(FailureCause::NotAServer);
            return;
        }
        const int greeting = outcome.replies.firstReply();
        const bool refusedForClearText =
            m_request.kind == ConnectionKind::Ftp && outcome.replies.anyReplySpeaksOfEncryption();
        if (refusedForClearText) {
            fail(FailureCause::TlsRequired);
            return;
        }
        if (greeting != 0 && greeting != 220) {
            fail(FailureCause::NotAServer);
            return;
        }
        if (const detail::FtpExchange* pass = outcome.replies.last("PASS");
            pass && pass->worstReply >= 400) {
            fail(FailureCause::LoginRefused);
            return;
        }
        if (const detail::FtpExchange* user = outcome.replies.last("USER");
            user && user->worstReply >= 400) {
            fail(FailureCause::LoginRefused);
            return;
        }
        fail(causeBeforeLogin(outcome.code, m_request.kind));
    }

    // Renames the upload from its temporary name into place. Most servers
    // replace on RNTO (rename(2)); one that does not gets the old file
    // deleted first.
    bool renameIntoPlace(const std::string& sentName, const std::string& finalName)
    {
        const auto nothing = [] { return CallBody{}; };
        Commands rename;
        rename.add("RNFR " + sentName);
        rename.add("RNTO " + finalName);
        FtpOutcome outcome = performFtp("/", rename, Commands{}, nothing, false);
        if (outcome.code == CURLE_OK)
            return true;
        if (stopped() || !outcome.loggedIn || endsConnection(outcome.code, m_request.kind)) {
            m_state.lost = !cancelled();
            fail(FailureCause::ConnectionLost);
            return false;
        }
        Commands replace;
        replace.add("*DELE " + finalName);
        replace.add("RNFR " + sentName);
        replace.add("RNTO " + finalName);
        outcome = performFtp("/", replace, Commands{}, nothing, false);
        if (outcome.code == CURLE_OK)
            return true;
        m_state.lost = endsConnection(outcome.code, m_request.kind);
        fail(m_state.lost ? FailureCause::ConnectionLost : FailureCause::RenameRefused, finalName);
        return false;
    }

    FtpResult runFtp()
    {
        SessionState& state = m_state;
        const FtpSession::Request& request = m_request;
        if (request.kind == ConnectionKind::Ftps && request.activeMode && !activeModeCarriesTls()) {
            fail(FailureCause::ActiveTlsUnavailable);
            return kFtpNoConnection;
        }
        const bool isTransfer = isUpload() || isText();

        // The working folder. libcurl is told not to change folders itself
        // (NOCWD): it names the remote file relative to the working folder,
        // which is ours alone. A call for a folder not yet entered changes
        // into it ("*": a refusal is ignored and the action runs in the
        // login folder); once the server has let us in, later calls stay in
        // the login folder and put the folder before the names instead, which
        // costs no round trip on a reused connection. A call after one that
        // left the login folder goes back first (harmless on a new
        // connection).
        const bool useFolder = !request.folder.empty();
        const bool changeFolder = useFolder && !state.enteredFolders.contains(request.folder);
        std::string prefix;
        if (useFolder && !changeFolder)
            prefix = request.folder + (request.folder.back() == '/' ? "" : "/");
        const bool returnToLoginFolder = state.leftLoginFolder && !state.entryPath.empty() &&
                                         fitsOnFtpCommandLine(state.entryPath);
        // Without a known login folder the way back is a new connection.
        const bool freshConnection = state.leftLoginFolder && !returnToLoginFolder;

        const std::string finalName = prefix + request.name2;
        const std::string sentName =
            isUpload() ? prefix + temporaryNameOf(request.name2) : finalName;
        if (isTransfer && !fitsOnFtpCommandLine(finalName)) {
            fail(FailureCause::FileRefused, finalName);
            return kFtpFailed;
        }
        m_subject = isTransfer ? finalName : prefix + request.name1;

        Commands commands;
        if (returnToLoginFolder)
            commands.add("*CWD " + state.entryPath);
        if (changeFolder)
            commands.add((request.requireFolder ? "CWD " : "*CWD ") + request.folder);
        // The folder creation or deletion may be refused ("*" again): a
        // refused command would make libcurl drop the connection, and the
        // reply says all we need.
        if (!isTransfer && fitsOnFtpCommandLine(request.name1)) {
            const char* verb = request.operation == FtpOperation::DeleteFile ? "*DELE " : "*MKD ";
            commands.add(verb + prefix + request.name1);
        }
        // What arrived, as the server counts it; a server without SIZE says so
        // and the check is skipped.
        Commands after;
        if (isUpload())
            after.add("*SIZE " + sentName);
        if (isUpload() && m_clearingTemporary)
            commands.add("*DELE " + sentName);
        if (!commands.complete() || !after.complete())
            return kFtpNoSession;

        std::optional<UploadPasses> passes;
        TextTransfer text;
        const auto makeBody = [&]() {
            CallBody body;
            if (isUpload()) {
                passes.emplace(request.name1, request.progress);
                body.kind = CallBody::Kind::Upload;
                body.passes = &*passes;
            } else if (request.operation == FtpOperation::StoreText) {
                text = TextTransfer{};
                text.outgoing = request.text;
                body.kind = CallBody::Kind::Text;
                body.text = &text;
            } else if (request.operation == FtpOperation::ReadText && request.received) {
                request.received->clear();
                text = TextTransfer{};
                text.incoming = request.received;
                body.kind = CallBody::Kind::Download;
                body.text = &text;
            }
            return body;
        };
        const std::string path = isTransfer ? remotePath(sentName) : std::string("/");
        FtpOutcome outcome = performFtp(path, commands, after, makeBody, freshConnection);
        const bool loggedIn = outcome.loggedIn;
        const CURLcode code = outcome.code;
        state.lost = outcome.replies.foreign() || endsConnection(code, request.kind);
        state.mayHaveConnection = loggedIn && code == CURLE_OK;
        state.leftLoginFolder = changeFolder;
        const int folderReply = [&] {
            const detail::FtpExchange* cwd = outcome.replies.last("CWD");
            return changeFolder && cwd ? cwd->reply : 0;
        }();
        // Only an entered folder is remembered: one refused now may be made later.
        if (changeFolder && loggedIn && folderReply >= 200 && folderReply < 300)
            state.enteredFolders.insert(request.folder);
        if (loggedIn && state.entryPath.empty()) {
            char* entry = nullptr;
            if (curl_easy_getinfo(state.easy, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry)
                state.entryPath = entry;
        }

        if (!loggedIn) {
            failLogin(outcome);
            return kFtpNoConnection;
        }
        if (changeFolder && request.requireFolder && (folderReply < 200 || folderReply >= 300)) {
            fail(FailureCause::FolderRefused, request.folder);
            return kFtpFolderRefused;
        }
        if (isText()) {
            if (code != CURLE_OK)
                failTransfer(code, outcome.replies, finalName);
            return code == CURLE_OK ? kFtpSucceeded : kFtpFailed;
        }
        if (!isUpload()) {
            const char* verb = request.operation == FtpOperation::DeleteFile ? "DELE" : "MKD";
            const detail::FtpExchange* action = outcome.replies.last(verb);
            const bool done =
                code == CURLE_OK && action && action->reply >= 200 && action->reply < 300;
            if (!done)
                fail(code == CURLE_OK ? FailureCause::FileRefused : causeAfterLogin(code, nullptr),
                     prefix + request.name1);
            return done ? kFtpSucceeded : kFtpFailed;
        }

        // The upload: arrived completely under its temporary name, then into
        // place.
        if (!passes->hasPasses()) {
            // Nothing to send; the server holds an empty file all the same,
            // under its own name as it always did.
            if (code == CURLE_OK)
                (void)renameIntoPlace(sentName, finalName);
            fail(FailureCause::FileRefused, finalName);
            return kFtpNoSession;
        }
        if (storeRefused(outcome) && !m_clearingTemporary) {
            // A file left under the temporary name by an upload that broke
            // off may not be writable (a server that keeps uploads
            // read-only, or one that never replaces a file). The name is our
            // own: it goes, and the file is sent once more.
            m_clearingTemporary = true;
            return runFtp();
        }
        if (!cancelled())
            passes->runRemainingPasses();
        if (code != CURLE_OK) {
            failTransfer(code, outcome.replies, finalName);
            return kFtpFailed;
        }
        if (const detail::FtpExchange* size = outcome.replies.last("SIZE");
            size && size->reply == 213 && size->number >= 0 &&
            static_cast<std::uint64_t>(size->number) != passes->bytesRead()) {
            // TLS 1.3 can lose the end of an upload (curl's KNOWN_BUGS,
            // "FTPS upload data loss with TLS 1.3"): once more with 1.2.
            if (request.kind == ConnectionKind::Ftps && !state.tls12Only) {
                state.tls12Only = true;
                return runFtp();
            }
            m_state.failure.bytesSent = static_cast<long long>(passes->bytesRead());
            m_state.failure.bytesArrived = size->number;
            fail(FailureCause::SizeMismatch, finalName);
            return kFtpFailed;
        }
        return renameIntoPlace(sentName, finalName) ? kFtpSucceeded : kFtpFailed;
    }

private:
    // The upload was refused under its temporary name once: the next try
    // deletes that name first.
    bool m_clearingTemporary = false;
};

} // namespace

FtpResult runFtpCall(SessionState& state, const FtpSession::Request& request,
                     const FtpEndpoint& endpoint)
{
    FtpCall call(state, request, endpoint);
    return call.runFtp();
}

} // namespace pf::publish::detail
