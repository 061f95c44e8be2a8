/*
 * Implements the helpers and the session entry point behind the FTP, FTPS and SFTP calls: checks
 * on command text, temporary upload names, host text parsing and a libcurl version test.
 * FtpSession owns a SessionState that holds one libcurl multi handle and one easy handle. run
 * resets the state's failure record, checks the request, builds a connection key, and clears what
 * was learnt about the server when that key changes. It then hands the call to the SFTP or FTP
 * runner in detail. The state's lost flag, failure and user-trusted fingerprint stay after run
 * returns, for the accessors to read.
 */
#include "publish/FtpClient.h"

#include "publish/detail/SessionCall.h"

#include <curl/curl.h>

#include <charconv>
#include <mutex>

namespace pf::publish {

// An FTP command argument runs to the end of its line: a CR, LF or NUL in it
// would end the command early and start another one.
bool fitsOnFtpCommandLine(std::string_view text)
{
    // The view is built with length 3 so the NUL is part of the set; the literal alone would stop
    // at the NUL.
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string temporaryNameOf(std::string_view remoteName)
{
    // "html/vorsch0.html" splits into "html/" and "vorsch0.html", giving
    // "html/.vorsch0.html.pf-upload"; a name without a slash gives ".name.pf-upload" with no
    // folder.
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
    // libcurl encodes its version as 0xXXYYZZ, so 0x080000 is 8.0.0; no version info counts as no
    // TLS.
    return version && version->version_num >= 0x080000;
}

std::optional<std::string> nameBehindTemporary(std::string_view temporaryName)
{
    constexpr std::string_view kSuffix = ".pf-upload";
    const std::size_t slash = temporaryName.rfind('/');
    const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view name = temporaryName.substr(start);
    // Inverts temporaryNameOf: a leading dot, the suffix and at least one character between them
    // are required, so "..pf-upload" is rejected; the folder part is kept unchanged.
    if (name.size() <= kSuffix.size() + 1 || name.front() != '.' || !name.ends_with(kSuffix))
        return std::nullopt;
    return std::string(temporaryName.substr(0, start)) +
           std::string(name.substr(1, name.size() - 1 - kSuffix.size()));
}

namespace {

void initialiseCurlOnce()
{
    static std::once_flag once;
    // The global init runs once per process, before the first handles are made, even when sessions
    // start on several threads.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

std::optional<FtpEndpoint> parseFtpHost(std::string_view hostText, int defaultPort)
{
    FtpEndpoint endpoint;
    endpoint.port = defaultPort;
    std::string_view portText;
    // "[::1]:2121" gives host "::1" and port 2121, and "[::1]" keeps defaultPort; anything after
    // the bracket other than ":" rejects the text.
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
        // Only a single colon separates host and port: "host:990" gives port 990, and "host:" is
        // rejected; two or more colons are taken as a bare IPv6 address.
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
        // The whole text must be digits: "21x" fails the end check, and a value too large for int
        // fails with an error; "-5" parses and is then rejected by the range check.
        if (error != std::errc() || end != portText.data() + portText.size())
            return std::nullopt;
        endpoint.port = port;
    }
    // The range also applies to defaultPort, so a default outside 1..65535 rejects every host
    // text.
    if (endpoint.host.empty() || endpoint.port < 1 || endpoint.port > 65535)
        return std::nullopt;
    return endpoint;
}

FtpSession::FtpSession(std::chrono::seconds timeLimit)
    : m_state(std::make_unique<detail::SessionState>())
{
    initialiseCurlOnce();
    m_state->timeLimit = timeLimit;
    // Either handle may be null here; run then returns kFtpNoSession without connecting.
    m_state->multi = curl_multi_init();
    m_state->easy = curl_easy_init();
}

FtpSession::~FtpSession() = default;

FtpResult FtpSession::run(const Request& request)
{
    detail::SessionState& state = *m_state;
    // Reset on every call so that lostConnection and lastFailure describe only this call,
    // including the early returns below.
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
    // The password is not part of the key, so a call that only changes it keeps the cached
    // connection and what was learnt.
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
    // FTP and FTPS both go to runFtpCall.
    const FtpResult result = request.kind == ConnectionKind::Sftp
                                 ? detail::runSftpCall(state, request, *endpoint)
                                 : detail::runFtpCall(state, request, *endpoint);
    // Only the cause is cleared on success; the other failure fields keep what this call set.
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
