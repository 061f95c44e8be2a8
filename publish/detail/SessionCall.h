#pragma once
// One call of an FtpSession, as both dialects (detail/FtpCall.cpp for ftp and
// ftps, detail/SftpCall.cpp for sftp) make it: the session's state, the
// handles and command lists, what a perform sends and receives, and the
// classification of libcurl's results into the causes of TransferFailure.
// Private to publish/.

#include "publish/FtpClient.h"
#include "publish/detail/FtpConversation.h"
#include "publish/detail/TransferBodies.h"

#include <curl/curl.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace pf::publish::detail {

// How often a waiting call hands control to the window, in milliseconds.
inline constexpr int kKeepAlivePeriodMs = 50;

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

// The URL path of a remote name: each part percent-encoded, so blanks, "#",
// "?" and "%" in file names stay literal. A leading "/" (an absolute name)
// adds nothing: the path begins with "/" in any case.
std::string remotePath(std::string_view name);

// Whether the last perform on easy opened a connection of its own.
bool madeConnection(CURL* easy);

// Errors that mean the connection itself is gone (as opposed to a refusal
// by the server), worth one more try on a new connection when a cached one
// broke before anything was sent.
bool isTransportError(CURLcode code);
// Errors after which the connection is gone or was never there: the server
// is unreachable, silent, dropped us, or spoke no FTP.
bool endsConnection(CURLcode code, ConnectionKind kind);
// The failure of a call that never logged in.
FailureCause causeBeforeLogin(CURLcode code, ConnectionKind kind);
// The failure of a call that logged in but whose action failed; replies,
// when given, tell a full disk and refused passive mode apart.
FailureCause causeAfterLogin(CURLcode code, const FtpConversation* replies);

// What a perform was doing at a moment: the step, and the folder or file it
// acted on when the trace names one ("" leaves the call's own name).
struct StepAt {
    ServerStep step = ServerStep::Unknown;
    std::string name;
};
using StepTeller = std::function<StepAt()>;

// How the last perform ended when not by libcurl's own word alone.
struct PerformStop {
    enum class Kind {
        None,
        Stalled,   // the server did not answer a step for the time limit
        Cancelled, // the user cancelled
    } kind = Kind::None;
    StepAt at; // Stalled: the step that got no answer
};

// What one perform of a call sends and receives.
struct CallBody {
    enum class Kind { Nothing, Upload, Text, Download } kind = Kind::Nothing;
    UploadPasses* passes = nullptr;
    TextTransfer* text = nullptr;
};

// What an FtpSession keeps from call to call.
struct SessionState {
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
    // The last call ended with the connection gone (FtpSession::lostConnection).
    bool lost = false;
    TransferFailure failure;
    // ftps: the public key pin of the certificate the user trusted for this
    // server, once one was; and whether TLS 1.3 broke the session reuse.
    std::string tlsPin;
    bool tls12Only = false;
    // See FtpSession::fingerprintTrustedByUser.
    std::string trustedByUser;
    // How the last perform ended (see PerformStop), and whether a perform
    // cut its connection off: the next one must not try to use it.
    PerformStop stop;
    bool connectionCut = false;

    SessionState() = default;
    ~SessionState();
    SessionState(const SessionState&) = delete;
    SessionState& operator=(const SessionState&) = delete;

    // Runs the transfer set up on handle to its end, handing control to the
    // window while libcurl waits. A peer found foreign ends it at once. A
    // server that stops answering a step for the time limit ends it with
    // CURLE_OPERATION_TIMEDOUT, the user's cancel with
    // CURLE_ABORTED_BY_CALLBACK; stop tells which, and step tells what the
    // call waited for.
    CURLcode perform(CURL* handle, TransferProgress* progress, const FtpConversation* replies,
                     const StepTeller& step);
};

// One call's work. The options of the handle are set afresh for every
// perform (curl_easy_reset keeps the connection, the TLS sessions and the
// name lookups), and reset once more at the end, so nothing of a call, its
// password least of all, stays inside the handle.
class CallBase {
public:
    CallBase(SessionState& state, const FtpSession::Request& request, FtpEndpoint endpoint);
    ~CallBase();
    CallBase(const CallBase&) = delete;
    CallBase& operator=(const CallBase&) = delete;

protected:
    bool isUpload() const { return m_request.operation == FtpOperation::UploadWithProgress; }
    bool isText() const
    {
        return m_request.operation == FtpOperation::StoreText ||
               m_request.operation == FtpOperation::ReadText;
    }
    // Records the cause of the failure; the first one found is the one told.
    void fail(FailureCause cause, std::string name = {});
    // SessionState::perform with the call's progress; a stalled step or a
    // cancel is recorded as the call's failure (the first one found).
    CURLcode performWatched(CURL* easy, const FtpConversation* replies, const StepTeller& step);
    // Whether the last perform was ended by the time limit or the cancel:
    // it is not tried again.
    bool stopped() const { return m_state.stop.kind != PerformStop::Kind::None; }
    bool cancelled() const { return m_state.stop.kind == PerformStop::Kind::Cancelled; }
    // Sets url to scheme://host:port/path; false when libcurl refuses a part.
    bool setUrl(Url& url, const char* scheme, const std::string& path);
    // The options every perform shares.
    void setCommonOptions(CURL* easy, const Url& url, const char* protocol);
    static void setBody(CURL* easy, const CallBody& body);

    SessionState& m_state;
    const FtpSession::Request& m_request;
    FtpEndpoint m_endpoint;
    std::string m_hostPart; // the host, an IPv6 address in brackets
    // The file or folder the call acts on, as a stalled step names it.
    std::string m_subject;
};

// The two dialects: one call each, on the session's state.
FtpResult runFtpCall(SessionState& state, const FtpSession::Request& request,
                     const FtpEndpoint& endpoint);
FtpResult runSftpCall(SessionState& state, const FtpSession::Request& request,
                      const FtpEndpoint& endpoint);

} // namespace pf::publish::detail
