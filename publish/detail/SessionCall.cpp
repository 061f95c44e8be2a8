#include "publish/detail/SessionCall.h"

#include "common/TextEncoding.h"
#include "publish/detail/PeerWatch.h"

#include <optional>

namespace pf::publish::detail {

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

bool madeConnection(CURL* easy)
{
    long connections = 0;
    return curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connections) == CURLE_OK &&
           connections > 0;
}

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

SessionState::~SessionState()
{
    if (easy)
        curl_easy_cleanup(easy);
    if (multi)
        curl_multi_cleanup(multi); // closes the cached connection (QUIT)
}

CURLcode SessionState::perform(CURL* handle, TransferProgress* progress,
                               const FtpConversation* replies, const StepTeller& step)
{
    stop = PerformStop{};
    PeerWatch watch(timeLimit, progress, [&] {
        stop.kind = PerformStop::Kind::Stalled;
        stop.at = step ? step() : StepAt{};
    });
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &PeerWatch::onProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &watch);
    // A connection cut off by the last perform may still sit in libcurl's
    // cache, its socket shut: a new one is made.
    if (connectionCut)
        curl_easy_setopt(handle, CURLOPT_FRESH_CONNECT, 1L);
    if (curl_multi_add_handle(multi, handle) != CURLM_OK)
        return CURLE_FAILED_INIT;
    // After the cut libcurl meets dead sockets and ends within moments; one
    // that does not is taken away after this long.
    constexpr std::chrono::seconds kWindDown{2};
    std::optional<std::chrono::steady_clock::time_point> cutAt;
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
        watch.noteSockets(multi, handle);
        curl_off_t sent = 0;
        curl_off_t received = 0;
        curl_easy_getinfo(handle, CURLINFO_SIZE_UPLOAD_T, &sent);
        curl_easy_getinfo(handle, CURLINFO_SIZE_DOWNLOAD_T, &received);
        if (watch.look(sent + received) != PeerWatch::Verdict::Go && !cutAt) {
            watch.cutOff();
            cutAt = std::chrono::steady_clock::now();
        }
        if (cutAt && std::chrono::steady_clock::now() - *cutAt > kWindDown)
            break;
        int ready = 0;
        if (curl_multi_poll(multi, nullptr, 0, kKeepAlivePeriodMs, &ready) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == handle &&
            !(replies && replies->foreign()))
            result = message->data.result;
    }
    curl_multi_remove_handle(multi, handle);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, nullptr);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, nullptr);

    // Only the watch and the upload's passes end a transfer by a callback:
    // the watch for a step without an answer, both for the user's cancel.
    // libcurl's own limits (the connection, an FTP reply, the active-mode
    // data connection) tell the same as the watch's: a step got no answer.
    if (stop.kind == PerformStop::Kind::Stalled) {
        result = CURLE_OPERATION_TIMEDOUT;
    } else if (watch.verdict() == PeerWatch::Verdict::Cancelled ||
               result == CURLE_ABORTED_BY_CALLBACK) {
        stop.kind = PerformStop::Kind::Cancelled;
        result = CURLE_ABORTED_BY_CALLBACK;
    } else if (result == CURLE_OPERATION_TIMEDOUT || result == CURLE_FTP_ACCEPT_TIMEOUT) {
        stop.kind = PerformStop::Kind::Stalled;
        stop.at = step ? step() : StepAt{};
        result = CURLE_OPERATION_TIMEDOUT;
    }
    // A connection left in libcurl's cache by a perform that was stopped is
    // not to be used again.
    connectionCut = stop.kind != PerformStop::Kind::None;
    if (connectionCut)
        watch.cutOff();
    return result;
}

CallBase::CallBase(SessionState& state, const FtpSession::Request& request, FtpEndpoint endpoint)
    : m_state(state), m_request(request), m_endpoint(std::move(endpoint))
{
    m_hostPart = m_endpoint.host.find(':') != std::string::npos ? "[" + m_endpoint.host + "]"
                                                                : m_endpoint.host;
    m_state.failure.kind = request.kind;
    m_state.failure.host = m_endpoint.host;
    m_state.failure.port = m_endpoint.port;
}

CallBase::~CallBase()
{
    curl_easy_reset(m_state.easy);
}

void CallBase::fail(FailureCause cause, std::string name)
{
    if (m_state.failure.failed())
        return; // the first cause found is the one to tell
    m_state.failure.cause = cause;
    m_state.failure.name = std::move(name);
}

CURLcode CallBase::performWatched(CURL* easy, const FtpConversation* replies,
                                  const StepTeller& step)
{
    const CURLcode code = m_state.perform(easy, m_request.progress, replies, step);
    switch (m_state.stop.kind) {
    case PerformStop::Kind::None:
        break;
    case PerformStop::Kind::Cancelled:
        fail(FailureCause::Cancelled);
        break;
    case PerformStop::Kind::Stalled: {
        if (m_state.failure.failed())
            break;
        const StepAt& at = m_state.stop.at;
        std::string name = at.name;
        if (name.empty())
            name = at.step == ServerStep::EnterFolder ? m_request.folder : m_subject;
        m_state.failure.step = at.step;
        m_state.failure.secondsWaited = static_cast<int>(m_state.timeLimit.count());
        fail(FailureCause::NoAnswer, std::move(name));
        break;
    }
    }
    return code;
}

bool CallBase::setUrl(Url& url, const char* scheme, const std::string& path)
{
    url.reset(curl_url());
    // libcurl checks the host name here, so a host text cannot smuggle a
    // path, user or second URL into the request.
    return url && curl_url_set(url.get(), CURLUPART_SCHEME, scheme, 0) == CURLUE_OK &&
           curl_url_set(url.get(), CURLUPART_HOST, m_hostPart.c_str(), 0) == CURLUE_OK &&
           curl_url_set(url.get(), CURLUPART_PORT, std::to_string(m_endpoint.port).c_str(), 0) ==
               CURLUE_OK &&
           curl_url_set(url.get(), CURLUPART_PATH, path.c_str(), 0) == CURLUE_OK;
}

void CallBase::setCommonOptions(CURL* easy, const Url& url, const char* protocol)
{
    const long limit = static_cast<long>(m_state.timeLimit.count());
    curl_easy_setopt(easy, CURLOPT_CURLU, url.get());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, protocol);
    curl_easy_setopt(easy, CURLOPT_PROXY, ""); // direct, whatever the environment says
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, limit);
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, limit);
    curl_easy_setopt(easy, CURLOPT_ACCEPTTIMEOUT_MS, limit * 1000);
    curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L); // for the trace callbacks only
    // Whatever libcurl would write goes to us, never to standard output.
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &TextTransfer::onWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, nullptr);
}

void CallBase::setBody(CURL* easy, const CallBody& body)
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

} // namespace pf::publish::detail
