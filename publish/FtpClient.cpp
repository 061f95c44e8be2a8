#include "publish/FtpClient.h"

#include "common/Reasons.h"
#include "common/TextEncoding.h"
#include "files/InputFile.h"
#include "publish/Fingerprint.h"
#include "publish/detail/FtpConversation.h"
#include "publish/detail/TransferBodies.h"

#include <curl/curl.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <charconv>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace pf::publish {

// An FTP command argument runs to the end of its line: a CR, LF or NUL in it
// would end the command early and start another one.
bool fitsOnFtpCommandLine(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string temporaryNameOf(std::string_view remoteName)
{
    const std::size_t slash = remoteName.rfind('/');
    const std::string_view folder =
        slash == std::string_view::npos ? std::string_view() : remoteName.substr(0, slash + 1);
    const std::string_view name =
        slash == std::string_view::npos ? remoteName : remoteName.substr(slash + 1);
    return std::string(folder) + "." + std::string(name) + ".pf-upload";
}

bool activeModeCarriesTls()
{
    const curl_version_info_data* version = curl_version_info(CURLVERSION_NOW);
    return version && version->version_num >= 0x080000;
}

std::optional<std::string> nameBehindTemporary(std::string_view temporaryName)
{
    constexpr std::string_view kSuffix = ".pf-upload";
    const std::size_t slash = temporaryName.rfind('/');
    const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view name = temporaryName.substr(start);
    if (name.size() <= kSuffix.size() + 1 || name.front() != '.' || !name.ends_with(kSuffix))
        return std::nullopt;
    return std::string(temporaryName.substr(0, start)) +
           std::string(name.substr(1, name.size() - 1 - kSuffix.size()));
}

namespace {

using detail::FtpConversation;
using detail::TextTransfer;
using detail::UploadPasses;

// How often a waiting call hands control to the window, in milliseconds.
constexpr int kKeepAlivePeriodMs = 50;

// A public key pin no certificate can meet: a connection with it ends in the
// TLS handshake, before any command, after libcurl has read the certificate.
constexpr const char* kImpossiblePin = "sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";

// Attempts of one call: a dead cached connection, a certificate trusted on
// the way, a TLS version to fall back to, each costs one.
constexpr int kMaxAttempts = 4;

void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The URL path of a remote name: each part percent-encoded, so blanks, "#",
// "?" and "%" in file names stay literal. A leading "/" (an absolute name)
// adds nothing: the path begins with "/" in any case.
std::string remotePath(std::string_view name)
{
    if (!name.empty() && name.front() == '/')
        name.remove_prefix(1);
    std::string path = "/";
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = name.find('/', start);
        path += text::percentEncodePathSegment(name.substr(start, slash - start));
        if (slash == std::string_view::npos)
            break;
        path += '/';
        start = slash + 1;
    }
    return path;
}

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

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using Url = std::unique_ptr<CURLU, UrlDeleter>;

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

// A list of commands for CURLOPT_QUOTE or CURLOPT_POSTQUOTE.
class Commands {
public:
    bool add(const std::string& command)
    {
        curl_slist* list = curl_slist_append(m_list.get(), command.c_str());
        if (!list) {
            m_complete = false;
            return false;
        }
        (void)m_list.release();
        m_list.reset(list);
        return true;
    }
    curl_slist* get() const { return m_list.get(); }
    bool complete() const { return m_complete; }

private:
    Slist m_list;
    bool m_complete = true;
};

// Errors that mean the connection itself is gone (as opposed to a refusal
// by the server), worth one more try on a new connection when a cached one
// broke before anything was sent.
bool isTransportError(CURLcode code)
{
    switch (code) {
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_WEIRD_SERVER_REPLY:
        return true;
    default:
        return false;
    }
}

// Errors after which the connection is gone or was never there: the server
// is unreachable, silent, dropped us, or spoke no FTP.
bool endsConnection(CURLcode code, ConnectionKind kind)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_PARTIAL_FILE:
        return true;
    case CURLE_SSH:
        return kind == ConnectionKind::Sftp;
    default:
        return isTransportError(code);
    }
}

// The failure of a call that never logged in.
FailureCause causeBeforeLogin(CURLcode code, ConnectionKind kind)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return FailureCause::NoSuchHost;
    case CURLE_COULDNT_CONNECT:
        return FailureCause::ConnectionRefused;
    case CURLE_OPERATION_TIMEDOUT:
        return FailureCause::NoAnswer;
    case CURLE_WEIRD_SERVER_REPLY:
        return FailureCause::NotAServer;
    case CURLE_USE_SSL_FAILED:
        return FailureCause::NoTls;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return FailureCause::TlsFailed;
    case CURLE_LOGIN_DENIED:
        return FailureCause::LoginRefused;
    case CURLE_SSH:
        return FailureCause::NotAServer;
    default:
        return kind == ConnectionKind::Sftp ? FailureCause::NotAServer
                                            : FailureCause::ConnectionLost;
    }
}

// The failure of a call that logged in but whose action failed.
FailureCause causeAfterLogin(CURLcode code, const FtpConversation* replies)
{
    if (replies) {
        for (const char* verb : {"STOR", "APPE"}) {
            if (const detail::FtpExchange* store = replies->last(verb);
                store && (store->worstReply == 552 || store->worstReply == 452))
                return FailureCause::DiskFull;
        }
        const detail::FtpExchange* epsv = replies->last("EPSV");
        const detail::FtpExchange* pasv = replies->last("PASV");
        if (pasv && pasv->worstReply >= 400 && (!epsv || epsv->worstReply >= 400))
            return FailureCause::PassiveRefused;
    }
    switch (code) {
    case CURLE_REMOTE_DISK_FULL:
        return FailureCause::DiskFull;
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
        return FailureCause::PassiveRefused;
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        return FailureCause::ActiveFailed;
    case CURLE_UPLOAD_FAILED:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_QUOTE_ERROR:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_WRITE_ERROR:
        return FailureCause::FileRefused;
    default:
        return FailureCause::ConnectionLost;
    }
}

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

bool trusts(const PeerTrust* trust, const std::string& fingerprint)
{
    if (!trust || fingerprint.empty())
        return false;
    return trust->stored == fingerprint || std::find(trust->accepted.begin(), trust->accepted.end(),
                                                     fingerprint) != trust->accepted.end();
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

    static int onKey(CURL*, const curl_khkey* known, const curl_khkey* found, curl_khmatch match,
                     void* self)
    {
        auto& check = *static_cast<HostKeyCheck*>(self);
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
        if (check.trust && !check.fingerprint.empty() &&
            std::find(check.trust->accepted.begin(), check.trust->accepted.end(),
                      check.fingerprint) != check.trust->accepted.end()) {
            check.trustedByUser = true;
            return CURLKHSTAT_FINE;
        }
        if (match == CURLKHMATCH_MISMATCH) {
            check.refusal = FailureCause::HostKeyChanged;
            check.knownFingerprint = fingerprintOf(known);
            return CURLKHSTAT_REJECT;
        }
        if (check.trust && !check.fingerprint.empty() && check.trust->stored == check.fingerprint) {
            check.trustedByUser = true;
            return CURLKHSTAT_FINE;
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

// What libcurl says of an SFTP connection: whether the login went through.
struct SshTrace {
    bool authenticated = false;

    static int onTrace(CURL*, curl_infotype type, char* data, std::size_t size, void* self)
    {
        auto& trace = *static_cast<SshTrace*>(self);
        if (type == CURLINFO_TEXT &&
            std::string_view(data, size).starts_with("Authentication complete"))
            trace.authenticated = true;
        return 0;
    }
};

bool madeConnection(CURL* easy)
{
    long connections = 0;
    return curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connections) == CURLE_OK &&
           connections > 0;
}

} // namespace

std::optional<FtpEndpoint> parseFtpHost(std::string_view hostText, int defaultPort)
{
    FtpEndpoint endpoint;
    endpoint.port = defaultPort;
    std::string_view portText;
    if (!hostText.empty() && hostText.front() == '[') {
        const std::size_t close = hostText.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        endpoint.host = std::string(hostText.substr(1, close - 1));
        const std::string_view rest = hostText.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':')
                return std::nullopt;
            portText = rest.substr(1);
        }
    } else {
        const std::size_t colon = hostText.find(':');
        if (colon != std::string_view::npos &&
            hostText.find(':', colon + 1) == std::string_view::npos) {
            endpoint.host = std::string(hostText.substr(0, colon));
            portText = hostText.substr(colon + 1);
            if (portText.empty())
                return std::nullopt;
        } else {
            endpoint.host = std::string(hostText); // a plain name or a bare IPv6 address
        }
    }
    if (!portText.empty()) {
        int port = 0;
        const auto [end, error] =
            std::from_chars(portText.data(), portText.data() + portText.size(), port);
        if (error != std::errc() || end != portText.data() + portText.size())
            return std::nullopt;
        endpoint.port = port;
    }
    if (endpoint.host.empty() || endpoint.port < 1 || endpoint.port > 65535)
        return std::nullopt;
    return endpoint;
}

// What one perform of a call sends and receives.
struct CallBody {
    enum class Kind { Nothing, Upload, Text, Download } kind = Kind::Nothing;
    UploadPasses* passes = nullptr;
    TextTransfer* text = nullptr;
};

struct FtpSession::State {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    std::chrono::seconds timeLimit;
    // Whom the cached connection belongs to, and its login folder as the
    // server named it after the login.
    std::string connectionKey;
    std::string entryPath;
    bool mayHaveConnection = false;
    // A call changed the cached connection's working folder, so the next
    // one must first go back to the login folder.
    bool leftLoginFolder = false;
    // Working folders the server let us into (ftp) or that exist (sftp).
    std::set<std::string> enteredFolders;
    // The last call ended with the connection gone (see lostConnection).
    bool lost = false;
    TransferFailure failure;
    // ftps: the public key pin of the certificate the user trusted for this
    // server, once one was; and whether TLS 1.3 broke the session reuse.
    std::string tlsPin;
    bool tls12Only = false;
    // See fingerprintTrustedByUser.
    std::string trustedByUser;

    ~State()
    {
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi); // closes the cached connection (QUIT)
    }

    // Runs the transfer set up on handle to its end, handing control to the
    // window while libcurl waits. A peer found foreign ends it at once.
    CURLcode perform(CURL* handle, TransferProgress* progress, const FtpConversation* replies)
    {
        if (curl_multi_add_handle(multi, handle) != CURLM_OK)
            return CURLE_FAILED_INIT;
        CURLcode result = CURLE_OK;
        int running = 1;
        while (running) {
            if (curl_multi_perform(multi, &running) != CURLM_OK) {
                result = CURLE_FAILED_INIT;
                break;
            }
            if (!running)
                break;
            if (replies && replies->foreign()) {
                result = CURLE_WEIRD_SERVER_REPLY;
                break;
            }
            int ready = 0;
            if (curl_multi_poll(multi, nullptr, 0, kKeepAlivePeriodMs, &ready) != CURLM_OK) {
                result = CURLE_FAILED_INIT;
                break;
            }
            if (ready == 0 && progress)
                progress->keepAlive();
        }
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == handle &&
                !(replies && replies->foreign()))
                result = message->data.result;
        }
        curl_multi_remove_handle(multi, handle);
        return result;
    }
};

// One call's work, kind by kind. The options of the handle are set afresh
// for every perform (curl_easy_reset keeps the connection, the TLS sessions
// and the name lookups), and reset once more at the end, so nothing of a
// call, its password least of all, stays inside the handle.
class FtpSession::Call {
public:
    Call(State& state, const Request& request, FtpEndpoint endpoint)
        : m_state(state), m_request(request), m_endpoint(std::move(endpoint))
    {
        m_hostPart = m_endpoint.host.find(':') != std::string::npos ? "[" + m_endpoint.host + "]"
                                                                    : m_endpoint.host;
        m_state.failure.kind = request.kind;
        m_state.failure.host = m_endpoint.host;
        m_state.failure.port = m_endpoint.port;
    }
    ~Call() { curl_easy_reset(m_state.easy); }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    FtpResult run() { return m_request.kind == ConnectionKind::Sftp ? runSftp() : runFtp(); }

private:
    bool isUpload() const { return m_request.operation == FtpOperation::UploadWithProgress; }
    bool isText() const
    {
        return m_request.operation == FtpOperation::StoreText ||
               m_request.operation == FtpOperation::ReadText;
    }

    void fail(FailureCause cause, std::string name = {})
    {
        if (m_state.failure.failed())
            return; // the first cause found is the one to tell
        m_state.failure.cause = cause;
        m_state.failure.name = std::move(name);
    }

    bool setUrl(Url& url, const char* scheme, const std::string& path)
    {
        url.reset(curl_url());
        // libcurl checks the host name here, so a host text cannot smuggle a
        // path, user or second URL into the request.
        return url && curl_url_set(url.get(), CURLUPART_SCHEME, scheme, 0) == CURLUE_OK &&
               curl_url_set(url.get(), CURLUPART_HOST, m_hostPart.c_str(), 0) == CURLUE_OK &&
               curl_url_set(url.get(), CURLUPART_PORT, std::to_string(m_endpoint.port).c_str(),
                            0) == CURLUE_OK &&
               curl_url_set(url.get(), CURLUPART_PATH, path.c_str(), 0) == CURLUE_OK;
    }

    // The options every perform shares.
    void setCommonOptions(CURL* easy, const Url& url, const char* protocol)
    {
        const long limit = static_cast<long>(m_state.timeLimit.count());
        curl_easy_setopt(easy, CURLOPT_CURLU, url.get());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, protocol);
        curl_easy_setopt(easy, CURLOPT_PROXY, ""); // direct, whatever the environment says
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, limit);
        curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, limit);
        curl_easy_setopt(easy, CURLOPT_ACCEPTTIMEOUT_MS, limit * 1000);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, limit);
        curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
        curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L); // for the trace callbacks only
        // Whatever libcurl would write goes to us, never to standard output.
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &TextTransfer::onWrite);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, nullptr);
    }

    static void setBody(CURL* easy, const CallBody& body)
    {
        switch (body.kind) {
        case CallBody::Kind::Nothing:
            // Log in, run the commands, transfer nothing.
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
            break;
        case CallBody::Kind::Upload:
            curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(easy, CURLOPT_READFUNCTION, &UploadPasses::onRead);
            curl_easy_setopt(easy, CURLOPT_READDATA, body.passes);
            break;
        case CallBody::Kind::Text:
            curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(easy, CURLOPT_READFUNCTION, &TextTransfer::onRead);
            curl_easy_setopt(easy, CURLOPT_READDATA, body.text);
            curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE,
                             static_cast<curl_off_t>(body.text->outgoing.size()));
            break;
        case CallBody::Kind::Download:
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, body.text);
            break;
        }
    }

    // ---- ftp and ftps --------------------------------------------------------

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
        (void)m_state.perform(easy, m_request.progress, &replies);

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
            if (transfer->worstReply == 522 || transfer->worstReply == 425)
                return true;
            switch (code) {
            case CURLE_SSL_CONNECT_ERROR:
            case CURLE_SEND_ERROR:
            case CURLE_RECV_ERROR:
            case CURLE_PARTIAL_FILE:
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

            outcome.code = m_state.perform(easy, m_request.progress, &outcome.replies);
            outcome.loggedIn = outcome.replies.loggedIn();
            const bool moved =
                (body.passes && body.passes->started()) || (body.text && body.text->moved > 0);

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
        if (!outcome.loggedIn || endsConnection(outcome.code, m_request.kind)) {
            m_state.lost = true;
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
        State& state = m_state;
        const Request& request = m_request;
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

    // ---- sftp -----------------------------------------------------------------

    struct SftpOutcome {
        CURLcode code = CURLE_OK;
        bool loggedIn = false;
        curl_off_t size = -1; // a stat's size
    };

    // One SFTP perform: urlPath is the URL path, commands run before the
    // action, after it afterwards. A cached connection that died before
    // anything was sent is replaced once.
    template <typename MakeBody>
    SftpOutcome performSftp(const std::string& urlPath, const Commands& commands,
                            const Commands& after, MakeBody makeBody)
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

            outcome.code = m_state.perform(easy, m_request.progress, nullptr);
            const bool newConnection = madeConnection(easy);
            outcome.loggedIn =
                newConnection ? trace.authenticated : !endsConnection(outcome.code, m_request.kind);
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
                attempt == 0) {
                fresh = true;
                continue;
            }
            break;
        }
        return outcome;
    }

    void failSftpLogin(const SftpOutcome& outcome)
    {
        FailureCause cause = causeBeforeLogin(outcome.code, ConnectionKind::Sftp);
        fail(cause, cause == FailureCause::LoginRefused ? m_request.keyFile : std::string());
    }

    FtpResult runSftp()
    {
        State& state = m_state;
        const Request& request = m_request;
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
        const auto finish = [&](const SftpOutcome& outcome) {
            state.lost = endsConnection(outcome.code, ConnectionKind::Sftp) && outcome.loggedIn;
            if (!outcome.loggedIn)
                state.lost = state.failure.cause != FailureCause::HostKeyUnknown &&
                             state.failure.cause != FailureCause::HostKeyChanged &&
                             endsConnection(outcome.code, ConnectionKind::Sftp);
            state.mayHaveConnection =
                outcome.loggedIn && !endsConnection(outcome.code, ConnectionKind::Sftp);
        };

        // The working folder must exist before anything lands in it: SFTP has
        // no folder to change into, so its existence is asked once.
        if (request.requireFolder && !folder.empty() && !state.enteredFolders.contains(folder)) {
            const SftpOutcome outcome =
                performSftp(sftpUrlPath(folder), Commands{}, Commands{}, nothing);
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
                return endsConnection(outcome.code, ConnectionKind::Sftp) ? kFtpFailed
                                                                          : kFtpFolderRefused;
            }
            state.enteredFolders.insert(folder);
        }

        switch (request.operation) {
        case FtpOperation::CreateFolder:
        case FtpOperation::DeleteFile: {
            const std::string target = joinRemote(folder, request.name1);
            Commands commands;
            commands.add((request.operation == FtpOperation::DeleteFile ? "rm " : "mkdir ") +
                         sftpQuoted(target));
            if (!commands.complete())
                return kFtpNoSession;
            // The login folder as the URL: on a folder without a body libcurl
            // does nothing but the commands.
            const SftpOutcome outcome = performSftp("/~/", commands, Commands{}, nothing);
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
            const std::string target = joinRemote(folder, request.name2);
            TextTransfer text;
            const auto makeBody = [&]() {
                CallBody body;
                text = TextTransfer{};
                if (request.operation == FtpOperation::StoreText) {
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
                performSftp(sftpUrlPath(target), Commands{}, Commands{}, makeBody);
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
        std::optional<UploadPasses> passes;
        const auto makeBody = [&]() {
            passes.emplace(request.name1, request.progress);
            CallBody body;
            body.kind = CallBody::Kind::Upload;
            body.passes = &*passes;
            return body;
        };
        SftpOutcome outcome = performSftp(sftpUrlPath(sentName), Commands{}, Commands{}, makeBody);
        finish(outcome);
        if (!outcome.loggedIn) {
            failSftpLogin(outcome);
            return kFtpNoConnection;
        }
        const bool nothingToSend = !passes->hasPasses();
        passes->runRemainingPasses();
        if (outcome.code != CURLE_OK) {
            fail(causeAfterLogin(outcome.code, nullptr), finalName);
            return nothingToSend ? kFtpNoSession : kFtpFailed;
        }
        // What arrived, as the server's stat tells.
        outcome = performSftp(sftpUrlPath(sentName), Commands{}, Commands{}, nothing);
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
        // Into place. SFTP's rename (protocol version 3, as OpenSSH speaks
        // it) does not replace an existing file: the old one is moved aside,
        // the new one takes its name, the old one goes. The file is missing
        // only between two renames on the server, never half-written.
        const std::size_t slash = finalName.rfind('/');
        const std::string asideName =
            slash == std::string::npos
                ? "." + finalName + ".pf-alt"
                : finalName.substr(0, slash + 1) + "." + finalName.substr(slash + 1) + ".pf-alt";
        Commands rename;
        rename.add("*rename " + sftpQuoted(finalName) + " " + sftpQuoted(asideName));
        rename.add("rename " + sftpQuoted(sentName) + " " + sftpQuoted(finalName));
        rename.add("*rm " + sftpQuoted(asideName));
        if (!rename.complete())
            return kFtpNoSession;
        outcome = performSftp("/~/", rename, Commands{}, nothing);
        finish(outcome);
        if (outcome.code == CURLE_OK)
            return nothingToSend ? kFtpNoSession : kFtpSucceeded;
        // The old file back in its place, if it was moved aside.
        Commands restore;
        restore.add("*rename " + sftpQuoted(asideName) + " " + sftpQuoted(finalName));
        if (restore.complete() && outcome.loggedIn)
            (void)performSftp("/~/", restore, Commands{}, nothing);
        fail(endsConnection(outcome.code, ConnectionKind::Sftp) ? FailureCause::ConnectionLost
                                                                : FailureCause::RenameRefused,
             finalName);
        return kFtpFailed;
    }

    State& m_state;
    const Request& m_request;
    FtpEndpoint m_endpoint;
    std::string m_hostPart;
};

FtpSession::FtpSession(std::chrono::seconds timeLimit) : m_state(std::make_unique<State>())
{
    initialiseCurlOnce();
    m_state->timeLimit = timeLimit;
    m_state->multi = curl_multi_init();
    m_state->easy = curl_easy_init();
}

FtpSession::~FtpSession() = default;

FtpResult FtpSession::run(const Request& request)
{
    State& state = *m_state;
    state.lost = false;
    state.failure = TransferFailure{};
    state.failure.kind = request.kind;
    if (!state.multi || !state.easy)
        return kFtpNoSession;
    // Such texts would end a command line early and start a command of the
    // sender's choosing ("pw\r\nDELE x"): nothing is sent at all.
    if (!fitsOnFtpCommandLine(request.user) || !fitsOnFtpCommandLine(request.password) ||
        !fitsOnFtpCommandLine(request.folder))
        return kFtpNoConnection;

    const int defaultPort =
        request.port == kKindsDefaultPort ? defaultPortOf(request.kind) : request.port;
    const auto endpoint = parseFtpHost(request.host, defaultPort);
    if (!endpoint) {
        state.failure.host = request.host;
        state.failure.cause = FailureCause::NoSuchHost;
        return kFtpNoConnection;
    }

    // A connection cached for another server, user or kind is no use here,
    // and what we learnt about its folders and its certificate does not hold
    // for the new one.
    const std::string key = std::string(connectionKindName(request.kind)) + '\n' + endpoint->host +
                            '\n' + std::to_string(endpoint->port) + '\n' + request.user + '\n' +
                            request.keyFile;
    if (key != state.connectionKey) {
        state.connectionKey = key;
        state.entryPath.clear();
        state.mayHaveConnection = false;
        state.leftLoginFolder = false;
        state.enteredFolders.clear();
        state.tlsPin.clear();
        state.tls12Only = false;
        state.trustedByUser.clear();
    }
    Call call(state, request, *endpoint);
    const FtpResult result = call.run();
    if (result == kFtpSucceeded)
        state.failure.cause = FailureCause::None;
    return result;
}

bool FtpSession::lostConnection() const
{
    return m_state->lost;
}

const TransferFailure& FtpSession::lastFailure() const
{
    return m_state->failure;
}

const std::string& FtpSession::fingerprintTrustedByUser() const
{
    return m_state->trustedByUser;
}

} // namespace pf::publish
