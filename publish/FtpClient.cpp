#include "publish/FtpClient.h"

#include "common/TextEncoding.h"
#include "files/InputFile.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <mutex>
#include <set>
#include <vector>

namespace pf::publish {

// An FTP command argument runs to the end of its line: a CR, LF or NUL in it
// would end the command early and start another one.
bool fitsOnFtpCommandLine(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

namespace {

// How often a waiting call hands control to the window, in milliseconds.
constexpr int kKeepAlivePeriodMs = 50;

void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool fitsOnCommandLine(std::string_view argument)
{
    return fitsOnFtpCommandLine(argument);
}

// The URL path of a remote name relative to the working folder: each part
// percent-encoded, so blanks, "#", "?" and "%" in file names stay literal.
std::string remotePath(std::string_view name)
{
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

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using Url = std::unique_ptr<CURLU, UrlDeleter>;

// The conversation of one call, from libcurl's protocol trace: the commands
// sent and the server's reply lines. A new connection starts with the
// greeting (220) and is logged in after 230; a reused one answers our first
// command right away. The replies to MKD or DELE and to the last CWD tell
// whether the folder was made (the file deleted) and whether the working
// folder could be entered.
// Nothing of the trace is kept beyond these numbers (a PASS line goes by too).
//
// A line that should begin a reply but does not begin with three digits is
// not FTP at all (an SSH banner, a web server, garbage): the peer is foreign
// and the call ends at once instead of waiting for a reply that never comes.
struct Conversation {
    bool anyReply = false;
    bool loginAccepted = false;
    bool foreign = false;
    int firstReply = 0; // the first complete reply of the call
    int openReply = 0;  // the code of a multi-line reply whose last line is due
    enum class Awaiting { Nothing, Action, FolderChange } awaiting = Awaiting::Nothing;
    int actionReply = 0; // to MKD or DELE
    int folderChangeReply = 0;

    // newConnection: the call opened a connection of its own, which must have
    // greeted with 220 and accepted the login; a reused one was logged in
    // already and answered.
    bool loggedIn(bool newConnection) const
    {
        if (foreign)
            return false;
        return newConnection ? firstReply == 220 && loginAccepted : anyReply;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    static int onTrace(CURL*, curl_infotype type, char* data, std::size_t size, void* self)
    {
        auto& conversation = *static_cast<Conversation*>(self);
        const std::string_view line(data, size);
        if (type == CURLINFO_HEADER_IN && conversation.openReply == 0 &&
            (line.size() < 3 || !isDigit(line[0]) || !isDigit(line[1]) || !isDigit(line[2]))) {
            conversation.foreign = true;
            return 0;
        }
        if (type == CURLINFO_HEADER_IN && conversation.openReply != 0) {
            // Inside a multi-line reply only "<code> " ends it.
            const std::string prefix = std::to_string(conversation.openReply) + ' ';
            if (!line.starts_with(prefix))
                return 0;
        }
        if (type == CURLINFO_HEADER_OUT) {
            conversation.awaiting = line.starts_with("MKD ") || line.starts_with("DELE ")
                                        ? Awaiting::Action
                                    : line.starts_with("CWD ") ? Awaiting::FolderChange
                                                               : Awaiting::Nothing;
        } else if (type == CURLINFO_HEADER_IN && line.size() >= 3) {
            conversation.anyReply = true;
            const std::string_view code = line.substr(0, 3);
            const int number = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
            // The last line of a reply has no "-" after the code.
            const bool lastLine = line.size() == 3 || line[3] != '-';
            conversation.openReply = lastLine ? 0 : number;
            if (!lastLine)
                return 0;
            if (conversation.firstReply == 0 && number != 120) // 120: ready in a moment
                conversation.firstReply = number;
            if (code == "230")
                conversation.loginAccepted = true;
            if (conversation.awaiting != Awaiting::Nothing) {
                if (conversation.awaiting == Awaiting::Action)
                    conversation.actionReply = number;
                else
                    conversation.folderChangeReply = number;
                conversation.awaiting = Awaiting::Nothing;
            }
        }
        return 0;
    }
};

// The passes of one upload: pass i of n sets the progress to i x 100 / n
// rounded up, keeps the window alive and reads up to one chunk of the local
// file. libcurl pulls the passes through its read callback, one pass per
// send; passes it did not pull (the server refused the file or the transfer
// broke off) are run afterwards without sending, so the progress values are
// the same whatever happened on the wire.
class UploadPasses {
public:
    UploadPasses(const std::string& localPath, TransferProgress* progress)
        : m_progress(progress), m_file(localPath)
    {
        if (!m_file.isOpen() || m_file.size() == 0)
            return;
        const std::uint64_t size = m_file.size();
        m_chunk = size < kTransferChunkSize ? static_cast<std::size_t>(size) : kTransferChunkSize;
        m_passes = size / m_chunk + 1;
    }
    UploadPasses(const UploadPasses&) = delete;
    UploadPasses& operator=(const UploadPasses&) = delete;

    // False for an empty, missing, unreadable file, a folder or a FIFO: no
    // pass runs.
    bool hasPasses() const { return m_passes > 0; }
    bool started() const { return m_done > 0; }

    static std::size_t onRead(char* buffer, std::size_t size, std::size_t count, void* self)
    {
        auto& passes = *static_cast<UploadPasses*>(self);
        return passes.nextPass(buffer, size * count);
    }

    void runRemainingPasses()
    {
        std::vector<char> scratch(m_chunk);
        while (m_done < m_passes)
            nextPass(scratch.data(), scratch.size());
    }

private:
    std::size_t nextPass(char* buffer, std::size_t capacity)
    {
        if (m_done >= m_passes)
            return 0; // end of the upload
        ++m_done;
        if (m_progress) {
            m_progress->setProgress(static_cast<int>((m_done * 100 + m_passes - 1) / m_passes));
            m_progress->keepAlive();
        }
        const std::size_t wanted = capacity < m_chunk ? capacity : m_chunk;
        return m_file.read({reinterpret_cast<std::uint8_t*>(buffer), wanted}).bytes;
    }

    TransferProgress* m_progress;
    files::InputFile m_file;
    std::size_t m_chunk = 0;
    std::uint64_t m_passes = 0;
    std::uint64_t m_done = 0;
};

// A small file held in memory, sent (StoreText) or received (ReadText) on
// the data connection. What is received beyond kMaxReadTextBytes ends the
// transfer: such a file is not the one asked for.
struct TextTransfer {
    std::string_view outgoing;
    std::string* incoming = nullptr;
    std::size_t moved = 0;

    static std::size_t onRead(char* buffer, std::size_t size, std::size_t count, void* self)
    {
        auto& transfer = *static_cast<TextTransfer*>(self);
        const std::string_view rest = transfer.outgoing.substr(transfer.moved);
        const std::size_t length = std::min(rest.size(), size * count);
        rest.copy(buffer, length);
        transfer.moved += length;
        return length;
    }

    static std::size_t onWrite(char* data, std::size_t size, std::size_t count, void* self)
    {
        const std::size_t length = size * count;
        auto* transfer = static_cast<TextTransfer*>(self);
        if (!transfer || !transfer->incoming)
            return length; // no call of ours reads anything else: dropped
        if (transfer->incoming->size() + length > kMaxReadTextBytes)
            return 0; // libcurl ends the transfer with a write error
        transfer->incoming->append(data, length);
        transfer->moved += length;
        return length;
    }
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
bool endsConnection(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_PARTIAL_FILE:
        return true;
    default:
        return isTransportError(code);
    }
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

struct FtpSession::State {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    std::chrono::seconds timeLimit;
    // The login folder of the cached connection, as the server named it after
    // the login, and whom that connection belongs to.
    std::string entryPath;
    std::string connectionKey;
    bool mayHaveConnection = false;
    // A call changed the cached connection's working folder, so the next
    // one must first go back to the login folder.
    bool leftLoginFolder = false;
    // Working folders the server let us into.
    std::set<std::string> enteredFolders;
    // The last call ended with the connection gone (see lostConnection).
    bool lost = false;

    ~State()
    {
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi); // closes the cached connection (QUIT)
    }

    // Runs the transfer set up on easy to its end, handing control to the
    // window while libcurl waits. A peer found foreign ends it at once.
    CURLcode perform(TransferProgress* progress, const Conversation& replies)
    {
        if (curl_multi_add_handle(multi, easy) != CURLM_OK)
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
            if (replies.foreign) {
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
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy && !replies.foreign)
                result = message->data.result;
        }
        curl_multi_remove_handle(multi, easy);
        return result;
    }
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
    if (!state.multi || !state.easy)
        return kFtpNoSession;
    CURL* easy = state.easy;
    // Such texts would end a command line early and start a command of the
    // sender's choosing ("pw\r\nDELE x"): nothing is sent at all.
    if (!fitsOnCommandLine(request.user) || !fitsOnCommandLine(request.password) ||
        !fitsOnCommandLine(request.folder))
        return kFtpNoConnection;

    const auto endpoint = parseFtpHost(request.host, request.port);
    Url url(curl_url());
    if (!url)
        return kFtpNoSession;
    if (!endpoint)
        return kFtpNoConnection;
    const std::string hostPart =
        endpoint->host.find(':') != std::string::npos ? "[" + endpoint->host + "]" : endpoint->host;
    const bool isUpload = request.operation == FtpOperation::UploadWithProgress;
    const bool isText =
        request.operation == FtpOperation::StoreText || request.operation == FtpOperation::ReadText;
    const bool isTransfer = isUpload || isText;

    // A connection cached for another server or user is no use here, and
    // what we learnt about its folders does not hold for the new one.
    const std::string key =
        endpoint->host + '\n' + std::to_string(endpoint->port) + '\n' + request.user;
    if (key != state.connectionKey) {
        state.connectionKey = key;
        state.entryPath.clear();
        state.mayHaveConnection = false;
        state.leftLoginFolder = false;
        state.enteredFolders.clear();
    }

    // The working folder. libcurl is told not to change folders itself
    // (NOCWD): it names the remote file relative to the working folder, which
    // is ours alone. A call for a folder not yet entered changes into it
    // ("*": a refusal is ignored and the action runs in the login folder);
    // once the server has let us in, later calls stay in the login folder and
    // put the folder before the names instead, which costs no round trip on
    // a reused connection. A call after one that left the login folder goes
    // back first (harmless on a new connection).
    const bool useFolder = !request.folder.empty();
    const bool changeFolder = useFolder && !state.enteredFolders.contains(request.folder);
    std::string prefix;
    if (useFolder && !changeFolder)
        prefix = request.folder + (request.folder.back() == '/' ? "" : "/");
    const bool returnToLoginFolder =
        state.leftLoginFolder && !state.entryPath.empty() && fitsOnCommandLine(state.entryPath);
    // Without a known login folder the way back is a new connection.
    const bool freshConnection = state.leftLoginFolder && !returnToLoginFolder;

    const std::string path = isTransfer ? remotePath(prefix + request.name2) : std::string("/");
    // libcurl checks the host name here, so a host text cannot smuggle a
    // path, user or second URL into the request.
    if (curl_url_set(url.get(), CURLUPART_SCHEME, "ftp", 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_HOST, hostPart.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_PORT, std::to_string(endpoint->port).c_str(), 0) !=
            CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_PATH, path.c_str(), 0) != CURLUE_OK)
        return kFtpNoConnection;

    Slist commands;
    const auto add = [&commands](const std::string& command) {
        curl_slist* list = curl_slist_append(commands.get(), command.c_str());
        if (list) {
            (void)commands.release();
            commands.reset(list);
        }
        return list != nullptr;
    };
    bool commandsComplete = true;
    if (returnToLoginFolder)
        commandsComplete &= add("*CWD " + state.entryPath);
    if (changeFolder)
        commandsComplete &= add((request.requireFolder ? "CWD " : "*CWD ") + request.folder);
    // The folder creation or deletion may be refused ("*" again): a refused
    // command would make libcurl drop the connection, and the reply says all
    // we need.
    if (!isTransfer && fitsOnCommandLine(request.name1)) {
        const char* command = request.operation == FtpOperation::DeleteFile ? "*DELE " : "*MKD ";
        commandsComplete &= add(command + prefix + request.name1);
    }
    if (!commandsComplete)
        return kFtpNoSession;

    const long limit = static_cast<long>(state.timeLimit.count());
    curl_easy_setopt(easy, CURLOPT_CURLU, url.get());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(easy, CURLOPT_PROXY, ""); // a direct connection, whatever the environment says
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERNAME, request.user.c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, request.password.c_str());
    curl_easy_setopt(easy, CURLOPT_FTPPORT,
                     "-"); // active mode, on the control connection's address
    curl_easy_setopt(easy, CURLOPT_FTP_USE_EPRT, 1L);
    curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(easy, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(easy, CURLOPT_QUOTE, commands.get());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, limit);
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, limit);
    curl_easy_setopt(easy, CURLOPT_ACCEPTTIMEOUT_MS, limit * 1000);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, limit);
    curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);

    UploadPasses passes(isUpload ? request.name1 : std::string(), request.progress);
    TextTransfer text;
    if (request.operation == FtpOperation::ReadText && request.received)
        request.received->clear();
    // Whatever libcurl would write goes here, never to standard output.
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &TextTransfer::onWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &text);
    if (isUpload) {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 0L);
        curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, &UploadPasses::onRead);
        curl_easy_setopt(easy, CURLOPT_READDATA, &passes);
    } else if (request.operation == FtpOperation::StoreText) {
        text.outgoing = request.text;
        curl_easy_setopt(easy, CURLOPT_NOBODY, 0L);
        curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, &TextTransfer::onRead);
        curl_easy_setopt(easy, CURLOPT_READDATA, &text);
        curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE,
                         static_cast<curl_off_t>(request.text.size()));
    } else if (request.operation == FtpOperation::ReadText && request.received) {
        text.incoming = request.received;
        curl_easy_setopt(easy, CURLOPT_UPLOAD, 0L);
        curl_easy_setopt(easy, CURLOPT_NOBODY, 0L);
    } else {
        // Log in, run the commands, transfer nothing.
        curl_easy_setopt(easy, CURLOPT_UPLOAD, 0L);
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    }

    Conversation replies;
    curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &Conversation::onTrace);
    curl_easy_setopt(easy, CURLOPT_DEBUGDATA, &replies);
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, freshConnection ? 1L : 0L);

    const auto madeConnection = [easy] {
        long connections = 0;
        return curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connections) == CURLE_OK &&
               connections > 0;
    };
    CURLcode code = state.perform(request.progress, replies);
    if (!replies.loggedIn(madeConnection()) && state.mayHaveConnection && !passes.started() &&
        text.moved == 0 && !replies.foreign && isTransportError(code)) {
        // The cached connection died under us before anything was sent: a
        // call of its own would have logged in anew, so do that.
        replies = Conversation{};
        if (request.operation == FtpOperation::ReadText && request.received)
            request.received->clear();
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        code = state.perform(request.progress, replies);
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 0L);
    }

    const bool loggedIn = replies.loggedIn(madeConnection());
    state.lost = replies.foreign || endsConnection(code);
    state.mayHaveConnection = loggedIn && code == CURLE_OK;
    state.leftLoginFolder = changeFolder;
    // Only an entered folder is remembered: one refused now may be made later.
    if (changeFolder && loggedIn && replies.folderChangeReply >= 200 &&
        replies.folderChangeReply < 300)
        state.enteredFolders.insert(request.folder);
    if (loggedIn && state.entryPath.empty()) {
        char* entry = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry)
            state.entryPath = entry;
    }
    // Nothing of this call may outlive it inside the handle.
    curl_easy_setopt(easy, CURLOPT_QUOTE, nullptr);
    curl_easy_setopt(easy, CURLOPT_READDATA, nullptr);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(-1));
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(easy, CURLOPT_DEBUGDATA, nullptr);
    curl_easy_setopt(easy, CURLOPT_CURLU, nullptr);
    curl_easy_setopt(easy, CURLOPT_PASSWORD, "");

    if (!loggedIn)
        return kFtpNoConnection;
    if (changeFolder && request.requireFolder &&
        (replies.folderChangeReply < 200 || replies.folderChangeReply >= 300)) {
        return kFtpFolderRefused;
    }
    if (isText)
        return code == CURLE_OK ? kFtpSucceeded : kFtpFailed;
    if (!isUpload)
        return code == CURLE_OK && replies.actionReply >= 200 && replies.actionReply < 300
                   ? kFtpSucceeded
                   : kFtpFailed;
    if (!passes.hasPasses())
        return kFtpNoSession;
    passes.runRemainingPasses();
    return code == CURLE_OK ? kFtpSucceeded : kFtpFailed;
}

bool FtpSession::lostConnection() const
{
    return m_state->lost;
}

} // namespace pf::publish
