#pragma once
// A real FTP server on loopback for the publishing tests and the upload
// benchmark: pyftpdlib in a child process, on a port the kernel chose, with
// a random user and password and a fresh root folder under a temporary
// folder of its own. Stopped (and its folder removed) by process id.

#include <string>
#include <sys/types.h>
#include <vector>

namespace pf::publish::testing {

// What the server lets its user do besides listing, reading, storing,
// renaming and making folders.
enum class Deletions { Allowed, Refused };

class FtpTestServer {
public:
    // Starts the server; started() tells whether it came up. With
    // Deletions::Refused every DELE is answered with a refusal (550).
    explicit FtpTestServer(Deletions deletions = Deletions::Allowed);
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    bool started() const { return m_port > 0; }
    // Ends the server process at once (as a crash or a pulled cable would).
    void stop();
    // Starts a stopped server again on the same port, folder and login (as a
    // server back after a break would be); false when it did not come up.
    bool restart();

    int port() const { return m_port; }
    // "127.0.0.1:<port>", the host text a user would type.
    std::string hostText() const;
    const std::string& user() const { return m_user; }
    const std::string& password() const { return m_password; }
    // The login folder of the user on disk, ending with "/".
    std::string root() const { return m_folder + "/root/"; }
    // A folder beside the server's root for the test's own files, ending with "/".
    std::string scratch() const { return m_folder + "/scratch/"; }
    // How many logins the server has accepted so far.
    int loginCount() const;
    // The files the server was asked to store (STOR), complete or not, in
    // order and relative to root(), since it first started.
    std::vector<std::string> storedFiles() const;
    // How many times the server was asked to delete a file (DELE).
    int deleteCount() const;

private:
    bool spawn(int port);

    std::string m_folder;
    std::string m_user;
    std::string m_password;
    std::string m_permissions;
    pid_t m_pid = -1;
    int m_port = 0;
};

// A TCP port on loopback that nothing listens on right now.
int unusedLoopbackPort();

} // namespace pf::publish::testing
