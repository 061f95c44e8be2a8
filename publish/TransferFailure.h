#pragma once
// TransferFailure: why a call to the server failed, as far as the transport
// could tell, and the German words the user reads for it (the window's
// message, the command line's error). No password, and nothing the server
// wrote back, ever goes into these words.

#include "publish/ConnectionKind.h"

#include <string>
#include <string_view>

namespace pf::publish {

enum class FailureCause {
    None,
    NoSuchHost,           // the name resolves to no address
    ConnectionRefused,    // nothing listens on the port (or a firewall says no)
    NoAnswer,             // the server stopped answering for the time limit (step)
    NotAServer,           // the peer speaks neither FTP nor SSH as expected
    TlsRequired,          // ftp: the server insists on TLS
    NoTls,                // ftps: the server offers no TLS
    TlsFailed,            // the TLS handshake failed for another reason
    CertificateUnknown,   // it does not verify and the user has not trusted it
    CertificateChanged,   // another certificate than the one the user trusted
    HostKeyUnknown,       // sftp: in neither known_hosts nor our list
    HostKeyChanged,       // sftp: another key than the known one
    LoginRefused,         // user name, password or key refused
    KeyFileUnusable,      // sftp: the key file cannot be read
    FolderRefused,        // a remote folder can be neither made nor entered
    PassiveRefused,       // EPSV and PASV both refused
    ActiveFailed,         // PORT/EPRT refused, or the server never connected back
    ActiveTlsUnavailable, // ftps in active mode: libcurl before 8.0 cannot (curl #10666)
    DiskFull,             // 552 (or 452), or SFTP's "no space"
    FileRefused,          // the server refused to take a file for another reason
    SizeMismatch,         // a file arrived with another size than was sent
    RenameRefused,        // the file could not be renamed into place
    ConnectionLost,       // the connection broke off after the login
    // ftps: a server whose certificate the user trusted now offers no TLS
    // at all, as a man in the middle stripping it would show it.
    EncryptionDisappeared,
    Cancelled,              // the user cancelled the upload
    HostKeyKindUnsupported, // sftp: only host key kinds libssh2 cannot check
    SshHandshakeFailed,     // sftp: an SSH server, but no SSH connection came about
};

// What a call was doing when the server stopped answering (NoAnswer). The
// steps that act on a file or folder name it in TransferFailure::name.
enum class ServerStep {
    Unknown,
    Connecting,     // the connection and the server's greeting
    Handshake,      // the TLS handshake (ftps) or SSH's key exchange
    Login,          // user name and password, or the key
    EnterFolder,    // the working folder (name)
    MakeFolder,     // a folder (name)
    DeleteFile,     // a file (name)
    DataConnection, // ftp, ftps: the data connection of a transfer
    Sending,        // a file's bytes and the server's word that they arrived (name)
    Reading,        // a small file of the upload's own (name)
    CheckingSize,   // what arrived of a file (name)
    Renaming,       // a file from its temporary name into place (name)
};

struct TransferFailure {
    FailureCause cause = FailureCause::None;
    ConnectionKind kind = kDefaultConnectionKind;
    std::string host; // the server's name or address, without port
    int port = 0;
    // CertificateUnknown/Changed, HostKeyUnknown/Changed: what the server
    // showed, and what was trusted or known before (Changed).
    std::string fingerprint;
    std::string knownFingerprint;
    // CertificateUnknown: why it does not verify, in German words.
    std::string certificateProblem;
    // FolderRefused, FileRefused, SizeMismatch, RenameRefused, KeyFileUnusable:
    // the remote folder or file, or the key file.
    std::string name;
    // SizeMismatch: the bytes sent and those that arrived.
    long long bytesSent = 0;
    long long bytesArrived = 0;
    // The FTP reply that told it, where one did (552, 530, ...).
    int reply = 0;
    // NoAnswer: the step that got no answer, and for how long it waited
    // (the time limit, in seconds).
    ServerStep step = ServerStep::Unknown;
    int secondsWaited = 0;
    // HostKeyKindUnsupported: the host key kinds the server offered
    // ("rsa-sha2-512, rsa-sha2-256").
    std::string offeredHostKeys;

    bool failed() const { return cause != FailureCause::None; }
    // The server showed a certificate or key the user could choose to trust.
    bool asksForTrust() const
    {
        return cause == FailureCause::CertificateUnknown ||
               cause == FailureCause::CertificateChanged || cause == FailureCause::HostKeyUnknown ||
               cause == FailureCause::HostKeyChanged;
    }
};

// The German words for failure; empty for FailureCause::None.
std::string failureText(const TransferFailure& failure);

} // namespace pf::publish
