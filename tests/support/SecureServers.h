#pragma once
// Real encrypted servers on loopback for the publishing tests and the upload
// benchmark: vsftpd with TLS required (control and data, TLS session reuse
// required) and OpenSSH's sshd with the internal SFTP server. Each runs in
// the foreground as a child process on a port of its own, with its
// certificate or host key made for it, and is stopped by its process id.
//
// Both need a local user with a password, which only root can make: a
// LocalUser made with useradd and chpasswd, with a home folder under a
// temporary folder, removed again with userdel. Tests that cannot have one
// (not root, or the packages vsftpd and openssh-server missing) skip with
// the reason that secureServersUnavailable() gives.

#include <string>
#include <sys/types.h>
#include <vector>

namespace pf::publish::testing {

// Why the secure servers cannot run here; empty when they can.
std::string secureServersUnavailable();

// A user account for one test: random name and password, its home folder a
// fresh temporary folder. Removed (account and home) when it goes.
class LocalUser {
public:
    LocalUser();
    ~LocalUser();
    LocalUser(const LocalUser&) = delete;
    LocalUser& operator=(const LocalUser&) = delete;

    bool made() const { return m_made; }
    const std::string& name() const { return m_name; }
    const std::string& password() const { return m_password; }
    // The home folder, ending with "/": the login folder of FTP and SFTP.
    std::string home() const { return m_home + "/"; }
    // Lets the public key of keyFile (its ".pub" beside it) log in by SSH.
    bool authorizeKey(const std::string& keyFile) const;

private:
    std::string m_folder;
    std::string m_home;
    std::string m_name;
    std::string m_password;
    bool m_made = false;
};

// A child process started from an argument vector, its output to a log file.
class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts argv (argv[0] a full path) and waits until something listens on
    // 127.0.0.1:port; false when it died or never listened.
    bool start(const std::vector<std::string>& argv, const std::string& logFile, int port);
    // Ends it at once (SIGKILL) by its process id and waits for it.
    void stop();
    // Stops (SIGSTOP) it and every process it started, as a server that
    // hangs: the kernel still takes bytes for them until their buffers are
    // full, and nothing answers. stop() ends them all the same.
    void freeze();
    bool running() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
};

// A certificate and its private key, made with the openssl tool.
struct TestCertificate {
    std::string certificate; // PEM file
    std::string key;         // PEM file
    // `openssl x509 -fingerprint -sha256` as "SHA256:..." (publish/Fingerprint.h).
    std::string fingerprint;
};

// A self-signed certificate for commonName, written to folder/name.pem and
// folder/name.key.
TestCertificate makeSelfSignedCertificate(const std::string& folder, const std::string& name,
                                          const std::string& commonName);

// A certificate authority, and certificates it signs for a list of subject
// alternative names ("IP:127.0.0.1", "DNS:galerie.test").
struct TestAuthority {
    TestCertificate root;
    std::string folder;
};
TestAuthority makeAuthority(const std::string& folder);
TestCertificate signCertificate(const TestAuthority& authority, const std::string& name,
                                const std::string& alternativeNames);

// vsftpd on loopback: TLS required for the login and the data (PROT P),
// session reuse required, passive and active mode allowed, writable for the
// local user. Its protocol log tells what came over the control connection.
class VsftpdServer {
public:
    // certificate: what the server shows; null for a server that speaks no
    // TLS at all (ssl_enable=NO). The user logs in with its password.
    VsftpdServer(const LocalUser& user, const TestCertificate* certificate,
                 const std::string& folder);

    bool started() const { return m_port > 0; }
    int port() const { return m_port; }
    std::string hostText() const { return "127.0.0.1:" + std::to_string(m_port); }
    void stop() { m_process.stop(); }
    void freeze() { m_process.freeze(); }
    const std::string& logFile() const { return m_log; }

    // The lines of the protocol log: "<pid> > <command>" and "<pid> < <reply>".
    std::vector<std::string> protocol() const;
    // Whether any PASS arrived on a control connection that had not turned
    // to TLS first (no "234" reply to AUTH before it, in the same session).
    bool passwordSentInClear() const;
    // How many logins succeeded.
    int loginCount() const;
    // How many data connections reused the TLS session, and how many not.
    int reusedDataSessions() const;

private:
    bool launch(const LocalUser& user, const std::string& folder, const TestCertificate* tls);

    ServerProcess m_process;
    std::string m_log;
    int m_port = 0;
};

// What an SshdServer is made with beyond its defaults.
struct SshdOptions {
    // The kind of its one host key, as ssh-keygen -t takes it.
    std::string hostKeyType = "ed25519";
    // The SFTP server's command line; the one built into sshd by default.
    std::string sftpServer = "internal-sftp";
    // More lines for its configuration ("HostKeyAlgorithms +ssh-rsa").
    std::string moreConfig;
};

// sshd on loopback with an SFTP server and one host key (ed25519 unless the
// options say otherwise); password and public key logins allowed.
class SshdServer {
public:
    explicit SshdServer(const std::string& folder, const SshdOptions& options = {});

    bool started() const { return m_port > 0; }
    int port() const { return m_port; }
    std::string hostText() const { return "127.0.0.1:" + std::to_string(m_port); }
    void stop() { m_process.stop(); }
    void freeze() { m_process.freeze(); }
    // The host key's fingerprint as ssh-keygen -l -E sha256 prints it.
    const std::string& fingerprint() const { return m_fingerprint; }
    // A known_hosts line for this server's key ("[127.0.0.1]:port ssh-ed25519 ...").
    std::string knownHostsLine() const;
    const std::string& logFile() const { return m_log; }

private:
    ServerProcess m_process;
    std::string m_folder;
    std::string m_log;
    std::string m_fingerprint;
    std::string m_publicKey; // "ssh-ed25519 AAAA..."
    int m_port = 0;
};

// A new key pair at path (and path + ".pub"), of the kind ssh-keygen -t
// takes; passphrase may be "".
bool makeSshKey(const std::string& path, const std::string& passphrase,
                const std::string& type = "ed25519");
// The fingerprint ssh-keygen prints for the public key file.
std::string sshKeyFingerprint(const std::string& publicKeyFile);

} // namespace pf::publish::testing
