#pragma once
// FtpClient: the thin layer through which the gallery upload talks to an FTP
// server, on libcurl. Each call logs in, optionally changes the remote
// working folder, performs one action (make a folder, delete a file, store
// one local file in passes of 2048 bytes while it reports progress and keeps
// the window alive, or store or read a small text held in memory) and
// reports an FtpResult:
//
//   -1  no session could be opened; for an upload also: nothing to send (the
//       local file is empty, missing, a folder or unreadable). The remote
//       file has been opened all the same, so the server holds an empty file.
//   -2  the server could not be reached, or it refused the login; the action
//       was not attempted.
//    1  the action succeeded (folder made; file deleted; file stored
//       completely; text stored or read completely).
//    0  the action failed (folder refused, e.g. because it exists; file not
//       deleted; the file could not be stored or its transfer broke off; the
//       text could not be stored, or read: missing, refused or larger than
//       kMaxReadTextBytes).
//   -3  the remote working folder could not be entered, for a request that
//       requires it (Request::requireFolder); the action was not attempted.
//
// Transfers are binary, over an active-mode data connection (EPRT, or PORT
// for servers without it), with no proxy. A remote working folder that
// cannot be entered is ignored, unless the request requires it: the action
// then runs in the login folder.
//
// A user name, password or working folder with CR, LF or NUL would end an
// FTP command early and start another: such a call connects nowhere and
// gives -2. A peer whose replies are not FTP replies (an SSH banner, a web
// server) is a failed login (-2) as soon as its first line arrives.
//
// Every call runs on an FtpSession, which keeps one logged-in connection for
// all the calls given to it (a dead connection is replaced transparently).
//
// Time limits: connecting and logging in, every wait for a server reply, the
// active-mode data connection and a stalled transfer each end the call with
// its failure result after the session's time limit (15 seconds by default),
// so an unreachable or silent server never hangs the program.
//
// Everything runs on the calling thread. While libcurl waits, the call hands
// control to TransferProgress::keepAlive about every 50 milliseconds and
// before every pass, so a window stays painted; libcurl itself is never
// re-entered from there.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pf::publish {

using FtpResult = int;
inline constexpr FtpResult kFtpNoSession = -1;
inline constexpr FtpResult kFtpNoConnection = -2;
inline constexpr FtpResult kFtpSucceeded = 1;
inline constexpr FtpResult kFtpFailed = 0;
inline constexpr FtpResult kFtpFolderRefused = -3;

// True when text can stand on an FTP command line: it holds no CR, LF or NUL.
bool fitsOnFtpCommandLine(std::string_view text);

enum class FtpOperation {
    CreateFolder = 1,
    UploadWithProgress = 7,
    DeleteFile = 8,
    StoreText = 9, // Request::text into the remote file name2
    ReadText = 10, // the remote file name2 into *Request::received
};

// The most a ReadText call takes: it reads small files of the program's own.
inline constexpr std::size_t kMaxReadTextBytes = 4096;

inline constexpr int kDefaultFtpPort = 21;
// Bytes read and sent per pass of an upload.
inline constexpr std::size_t kTransferChunkSize = 2048;
inline constexpr std::chrono::seconds kDefaultFtpTimeLimit{15};

// The progress port of an upload: the window connects it to its progress bar
// and to its event pump.
class TransferProgress {
public:
    virtual ~TransferProgress() = default;
    // Before pass i of n: the percentage i x 100 / n rounded up (1..100).
    virtual void setProgress(int percent) = 0;
    // Lets the window handle pending events without waiting (painting,
    // pressed buttons). Must not start another FTP call: the events are meant
    // to be dropped, as the upload cannot be cancelled.
    virtual void keepAlive() = 0;
};

// Server and port named by a host text: "name:port" and "[v6-address]:port"
// connect to that port; a plain name, a bracketed or bare IPv6 address use
// defaultPort. Empty when the text names no usable server (empty name, port
// not a number in 1..65535).
struct FtpEndpoint {
    std::string host; // without brackets
    int port = kDefaultFtpPort;
};
std::optional<FtpEndpoint> parseFtpHost(std::string_view hostText, int defaultPort);

// One libcurl connection that several calls can share (see above). Not
// copyable; use from one thread at a time.
class FtpSession {
public:
    explicit FtpSession(std::chrono::seconds timeLimit = kDefaultFtpTimeLimit);
    ~FtpSession();
    FtpSession(const FtpSession&) = delete;
    FtpSession& operator=(const FtpSession&) = delete;

    struct Request; // the inputs of one call
    FtpResult run(const Request& request);

    // True when the last call ended because the connection could not be
    // made, timed out, dropped or spoke no FTP (as opposed to a refusal by a
    // server that answered).
    bool lostConnection() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// One call's inputs. folder: the remote working folder to change to first
// ("" = the login folder). name1: the folder to make (CreateFolder), the
// remote file to delete (DeleteFile) or the local file to send
// (UploadWithProgress). name2: the remote file name, relative to the working
// folder with "/" between folder parts (uploads, StoreText and ReadText). An upload goes in
// size / chunk + 1 passes, chunk = min(2048, size), so a 5000-byte file takes
// passes of 2048, 2048 and 904 bytes and a 4096-byte one 2048, 2048 and 0;
// progress receives 34, 67, 100 for three passes, 50 and 100 for two, and the
// keep-alive calls of every call (it may be null).
struct FtpSession::Request {
    std::string host;
    std::string user;
    std::string password;
    int port = kDefaultFtpPort;
    std::string folder;
    std::string name1;
    std::string name2;
    TransferProgress* progress = nullptr;
    FtpOperation operation = FtpOperation::CreateFolder;
    // StoreText: the bytes stored. ReadText: receives the bytes read (what
    // arrived before a failure too); it must outlive the call.
    std::string text;
    std::string* received = nullptr;
    // The action must run in folder: a refused change of folder ends the
    // call with kFtpFolderRefused instead of running it in the login folder.
    bool requireFolder = false;
};

} // namespace pf::publish
