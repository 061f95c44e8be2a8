#pragma once
// FtpClient: the transport through which the gallery upload talks to its
// server, on libcurl, in one of three kinds (ConnectionKind.h): FTP with
// explicit TLS (ftps, the default), SFTP over SSH (sftp) or plain FTP (ftp).
// Each call logs in (or goes on on the session's connection), optionally
// changes the remote working folder, performs one action (make a folder,
// delete a file, store one local file in passes of 2048 bytes while it
// reports progress and keeps the window alive, or store or read a small
// text held in memory) and reports an FtpResult:
//
//   -1  no session could be opened; for an upload also: nothing to send (the
//       local file is empty, missing, a folder or unreadable). The server is
//       left with an empty file of that name all the same.
//   -2  the server could not be reached, could not be trusted, or refused
//       the login; the action was not attempted.
//    1  the action succeeded (folder made; file deleted; file stored
//       completely and in place; text stored or read completely).
//    0  the action failed (folder refused, e.g. because it exists; file not
//       deleted; the file could not be stored, arrived short, could not be
//       renamed into place, or its transfer broke off; the text could not be
//       stored, or read: missing, refused or larger than kMaxReadTextBytes).
//   -3  the remote working folder could not be entered, for a request that
//       requires it (Request::requireFolder); the action was not attempted.
// lastFailure() names the cause of every result but 1 (TransferFailure.h).
//
// No half-written file: an upload goes to a temporary name beside its own
// (temporaryNameOf), its size is checked where the server can tell (FTP's
// SIZE, SFTP's stat), and only then is it renamed into place (RNFR/RNTO; on
// SFTP, whose rename does not replace, the old file is moved aside first
// and removed after). A visitor sees the old file or the new one, never a
// part; a file that did not arrive complete keeps the old one in place.
//
// Who the server is:
//   ftps  the certificate must verify against the system's store (or
//         PeerTrust::certificateAuthorities) and the host name. One that
//         does not is fetched on a connection of its own that sends no
//         login (its public key pinned to a value it cannot have), and is
//         accepted only when its fingerprint is the trusted one; the
//         connection that logs in then pins the public key of exactly that
//         certificate. The login, the commands and the data are all
//         encrypted (AUTH TLS, PBSZ 0, PROT P); the data connections reuse
//         the control connection's TLS session, as vsftpd and others demand,
//         and a server that refuses the reuse under TLS 1.3 is tried again
//         with TLS 1.2.
//   sftp  the host key is looked up in PeerTrust::knownHostsFile (OpenSSH's
//         known_hosts; hashed names too) and then in the trusted
//         fingerprints. An unknown or changed key ends the call before the
//         login is sent.
//   ftp   nothing is checked and nothing is protected.
//
// Transfers are binary, with no proxy, over a passive data connection (EPSV,
// then PASV) unless the request asks for active mode (EPRT, or PORT). A
// remote working folder that cannot be entered is ignored, unless the
// request requires it: the action then runs in the login folder. On SFTP a
// working folder is a path below the login folder (or an absolute path).
//
// A user name, password or working folder with CR, LF or NUL would end an
// FTP command early and start another: such a call connects nowhere and
// gives -2. A peer whose replies are not FTP replies (an SSH banner, a web
// server) is a failed login (-2) as soon as its first line arrives.
//
// Every call runs on an FtpSession, which keeps one logged-in connection for
// all the calls given to it (a dead connection is replaced transparently).
//
// Time limits: every step of a call, on every kind (making the connection,
// the TLS or SSH handshake, the login, each command's reply, a rename, a
// delete or a folder made included, and a transfer that stalls), ends the
// call with its failure result once the server has not answered for the
// session's time limit (15 seconds by default): FailureCause::NoAnswer,
// with the step that got no answer. An unreachable or silent server never
// hangs the program, and the connection it stopped on is not used again.
//
// Everything runs on the calling thread. While libcurl waits, the call hands
// control to TransferProgress::keepAlive about every 50 milliseconds and
// before every pass, so a window stays painted; libcurl itself is never
// re-entered from there. When TransferProgress::transferCancelled says so,
// the call ends at once with kFtpFailed (or kFtpNoConnection before the
// login) and FailureCause::Cancelled: an upload then has not been renamed
// into place, and what arrived of it lies under its temporary name, which
// the next upload of that name replaces. Nothing of a password reaches a
// message or a log.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "publish/ConnectionKind.h"
#include "publish/TransferFailure.h"

namespace pf::publish {

namespace detail {
struct SessionState;
} // namespace detail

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
// A port of 0 in a request means the kind's own (defaultPortOf).
inline constexpr int kKindsDefaultPort = 0;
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
    // to be dropped, but for a cancel (transferCancelled).
    virtual void keepAlive() = 0;
    // Whether the user asked to stop, asked right after keepAlive: true ends
    // the call at once (FailureCause::Cancelled). The default never stops.
    virtual bool transferCancelled() { return false; }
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

    // Why the last call did not succeed; cause None after a success.
    const TransferFailure& lastFailure() const;

    // The fingerprint of the certificate or host key that the current
    // connection's server was accepted by on the user's word (PeerTrust),
    // rather than by the system's store or known_hosts; "" for none.
    const std::string& fingerprintTrustedByUser() const;

private:
    std::unique_ptr<detail::SessionState> m_state;
};

// Whom a connection may trust, besides the system's certificate store: the
// upload fills it for its one server from the trusted-hosts list and the
// user's answers.
struct PeerTrust {
    // The fingerprint stored for this server (TrustedHosts.h); "" for none.
    std::string stored;
    // Fingerprints the user accepted for this server during this run
    // (--ftp-trust, the window's "Ja"); they count even where another one is
    // stored or known.
    std::vector<std::string> accepted;
    // sftp: OpenSSH's known_hosts file to consult first; "" for none.
    std::string knownHostsFile;
    // ftps: a file of certificate authorities to verify against instead of
    // the system's store ("" for the store). For tests.
    std::string certificateAuthorities;
};

// The name an upload of remoteName travels under until it is complete:
// ".<file name>.pf-upload" in the same folder ("html/.vorsch0.html.pf-upload").
std::string temporaryNameOf(std::string_view remoteName);
// Whether the libcurl in use puts TLS on an active-mode data connection.
// libcurl 7.87 and 7.88 (Debian 12's) accept it without TLS, so the server's
// handshake meets a plain socket and the transfer fails after the login
// (curl issue 10666, mended in 8.0): there an ftps call in active mode is
// refused before it connects (FailureCause::ActiveTlsUnavailable).
bool activeModeCarriesTls();

// The name a temporary name stands for; empty for a name that is none.
std::optional<std::string> nameBehindTemporary(std::string_view temporaryName);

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
    ConnectionKind kind = kDefaultConnectionKind;
    std::string host;
    std::string user;
    // The login password; with a key file, the key's passphrase (sftp).
    std::string password;
    int port = kKindsDefaultPort;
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
    // ftp, ftps: the server connects to us for each transfer (EPRT/PORT)
    // instead of the passive default (EPSV, then PASV).
    bool activeMode = false;
    // sftp: a private key file (ed25519, ecdsa, rsa) to log in with instead
    // of the password; "" for the password.
    std::string keyFile;
    // Who the server may be (see above); null trusts the system's store and
    // nothing else, and checks no host key against known_hosts.
    const PeerTrust* trust = nullptr;
    // ftps: a server that offers no TLS is used without it (the user said so
    // for this server and this time); one that offers TLS still gets it.
    bool allowUnencrypted = false;
};

} // namespace pf::publish
