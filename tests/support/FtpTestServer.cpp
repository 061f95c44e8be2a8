/*
 * Runs a real FTP server for tests as a python3 child process, using the script that
 * PF_FTP_SERVER_SCRIPT names. The server works in a fresh temporary folder and gets a random user
 * and password. spawn starts the child, waits until it writes its port into a file, and sends all
 * of its output to server.log; loginCount, storedFiles and deleteCount count entries in that log.
 * stop kills and reaps the child, and restart brings a stopped server back on the port it had. The
 * destructor stops the server and removes the whole folder.
 */
#include "tests/support/FtpTestServer.h"

#include "tests/support/FileText.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <random>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace pf::publish::testing {

namespace {

// The alphabet holds 32 letters and 32 divides 2^64, so random() % 32 picks each one equally
// often; sizeof counts the closing NUL, hence the - 1.
std::string randomWord(std::mt19937_64& random, std::size_t length)
{
    static const char letters[] = "abcdefghijkmnpqrstuvwxyz23456789";
    std::string word;
    for (std::size_t i = 0; i < length; ++i)
        word += letters[random() % (sizeof letters - 1)];
    return word;
}

} // namespace

// The two permission strings differ only in d, which with pyftpdlib grants deleting files.
FtpTestServer::FtpTestServer(Deletions deletions)
    : m_permissions(deletions == Deletions::Allowed ? "elradfmwMT" : "elrafmwMT")
{
    const char* temp = std::getenv("TMPDIR");
    // Uses TMPDIR when it is set and not empty, otherwise /tmp.
    std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/pf-ftp-XXXXXX";
    // Without a folder, m_folder stays empty and no server starts; restart then refuses, and the
    // destructor removes nothing.
    if (!::mkdtemp(pattern.data()))
        return;
    m_folder = pattern;
    std::filesystem::create_directory(root());
    std::filesystem::create_directory(scratch());

    std::mt19937_64 random(std::random_device{}());
    m_user = "user" + randomWord(random, 6);
    m_password = "pw" + randomWord(random, 12);
    (void)spawn(0);
}

bool FtpTestServer::restart()
{
    // Only a stopped server that had a port can restart; m_port is cleared first, so a failed
    // restart leaves no stale port behind.
    if (m_folder.empty() || m_pid > 0 || m_port <= 0)
        return false;
    const int port = m_port;
    m_port = 0;
    // The old server's connections may linger a moment; try for a while.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!spawn(port) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return started();
}

bool FtpTestServer::spawn(int port)
{
    const std::string script = PF_FTP_SERVER_SCRIPT;
    const std::string portFile = m_folder + "/port";
    const std::string logFile = m_folder + "/server.log";
    const std::string rootFolder = root();
    const std::string portText = std::to_string(port);
    std::error_code ignored;
    // The old port file goes first, so the wait below cannot read the port of an earlier server.
    std::filesystem::remove(portFile, ignored);
    // The script takes, in this order, the root folder, user, password, port file, port and
    // permission letters.
    const char* argv[] = {"/usr/bin/python3", script.c_str(),        rootFolder.c_str(),
                          m_user.c_str(),     m_password.c_str(),    portFile.c_str(),
                          portText.c_str(),   m_permissions.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A restarted server adds to the log of the first one.
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    // stderr becomes a copy of the opened stdout, so both streams land in server.log, which the
    // counting methods read.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int spawned =
        posix_spawn(&m_pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        m_pid = -1;
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string text = pf::testing::readFileText(portFile);
        // A non-empty port file means the server is ready; atoi reads the number at its start.
        if (!text.empty()) {
            m_port = std::atoi(text.c_str());
            return true;
        }
        int status = 0;
        // WNOHANG checks for an exited child without blocking the wait loop.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1; // the server died before it was ready
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // After 20 seconds without a port, m_pid still names the child, so stop kills it later.
    return false;
}

FtpTestServer::~FtpTestServer()
{
    stop();
    if (!m_folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
}

void FtpTestServer::stop()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    // waitpid is retried while a signal interrupts it, so the killed child is reaped.
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
}

std::string FtpTestServer::hostText() const
{
    return "127.0.0.1:" + std::to_string(m_port);
}

int FtpTestServer::loginCount() const
{
    const std::string log = pf::testing::readFileText(m_folder + "/server.log");
    int count = 0;
    // Each search starts one byte after the last match, so every occurrence counts once.
    for (std::size_t at = log.find("logged in"); at != std::string::npos;
         at = log.find("logged in", at + 1))
        ++count;
    return count;
}

std::vector<std::string> FtpTestServer::storedFiles() const
{
    // pyftpdlib logs each transfer as "... STOR <absolute path> completed=...".
    const std::string log = pf::testing::readFileText(m_folder + "/server.log");
    const std::string marker = " STOR ";
    std::vector<std::string> stored;
    for (std::size_t at = log.find(marker); at != std::string::npos;
         at = log.find(marker, at + 1)) {
        const std::size_t start = at + marker.size();
        // If no completed= follows, npos makes substr take the rest of the log.
        const std::size_t end = log.find(" completed=", start);
        std::string path = log.substr(start, end - start);
        const std::size_t inRoot = path.find("/root/");
        // The part after /root/ is kept, so the paths read relative to the served root; a path
        // without /root/ is kept whole.
        stored.push_back(inRoot == std::string::npos ? path : path.substr(inRoot + 6));
    }
    return stored;
}

int FtpTestServer::deleteCount() const
{
    const std::string log = pf::testing::readFileText(m_folder + "/server.log");
    int count = 0;
    for (std::size_t at = log.find(" DELE "); at != std::string::npos;
         at = log.find(" DELE ", at + 1))
        ++count;
    return count;
}

// Binding to port 0 lets the kernel choose a free loopback port, which getsockname reads back. The
// socket is closed again so a server can bind the port, and the result is 0 when bind or
// getsockname fails.
int unusedLoopbackPort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    int port = 0;
    socklen_t length = sizeof address;
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(socket);
    return port;
}

} // namespace pf::publish::testing
