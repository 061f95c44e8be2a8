/*
 * Runs vsftpd and sshd as child processes on loopback for tests, with a throwaway local account
 * and with certificates and keys made by the openssl and ssh-keygen tools. Every outside tool goes
 * through runTool, which feeds standard input from a file and collects standard output in a file,
 * both in a temporary folder of their own. ServerProcess spawns a server and polls /proc until
 * that very process holds a listening socket on the chosen port; stop and freeze follow parent
 * links in /proc to reach the session processes too. VsftpdServer and SshdServer pick an unused
 * port, write a configuration naming it and try up to five ports. Test checks read the vsftpd log
 * afterwards.
 */
#include "tests/support/SecureServers.h"

#include "tests/support/FileText.h"
#include "tests/support/FtpTestServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <random>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// posix_spawn is handed this so every tool and server inherits the test's own environment.
extern char** environ;

namespace pf::publish::testing {

namespace {

namespace fs = std::filesystem;

// How often word stands in text.
int occurrences(const std::string& text, std::string_view word)
{
    int count = 0;
    // The search resumes one past each match, so overlapping matches count: "aa" in "aaa" gives 2.
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

std::string randomWord(std::size_t length)
{
    // 32 characters; sizeof letters - 1 leaves out the terminating null, so the index runs 0 to
    // 31.
    static const char letters[] = "abcdefghijkmnpqrstuvwxyz23456789";
    // Seeded once per process and kept between calls, so successive names and passwords differ.
    static std::mt19937_64 random(std::random_device{}());
    std::string word;
    for (std::size_t i = 0; i < length; ++i)
        word += letters[random() % (sizeof letters - 1)];
    return word;
}

std::string makeTemporaryFolder(const char* prefix)
{
    // mkdtemp replaces the six trailing X's in place, which is why the pattern is a writable
    // std::string; failure yields "", which callers check for.
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        return {};
    return pattern;
}

// Runs argv and waits for it; its standard output goes to output (when
// given), its standard input comes from input. Returns the exit status, or
// -1 when it could not run.
int runTool(const std::vector<std::string>& argv, std::string* output = nullptr,
            const std::string& input = {})
{
    // A folder per call keeps the in and out files of concurrent tool runs apart.
    const std::string folder = makeTemporaryFolder("pf-tool-");
    if (folder.empty())
        return -1;
    const std::string in = folder + "/in";
    const std::string out = folder + "/out";
    // Written even when input is empty, so the child always has a standard input file and reads
    // end-of-file at once.
    pf::testing::writeFileText(in, input);
    std::vector<char*> arguments;
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 0 from the input file, 1 to the output file, 2 to /dev/null so tool messages stay
    // out of the test's output.
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = -1;
    if (spawned == 0) {
        // Retries only when a signal interrupts the wait.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (output)
        *output = pf::testing::readFileText(out);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    // status stays -1 when the spawn failed, and a tool ended by a signal also gives -1.
    if (spawned != 0 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Whether process pid holds a socket listening on port, looked up in /proc
// rather than by connecting: the number may meanwhile be another server's
// passive data port, and a probe connection there would be taken for that
// server's data connection and spoil a transfer of another test.
bool listensOn(pid_t pid, int port)
{
    std::set<std::string> sockets;
    std::error_code error;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    // With the error code set, a vanished process yields no entries, sockets stays empty and
    // nothing below matches.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::error_code unreadable;
        const std::string target = fs::read_symlink(entry.path(), unreadable).string();
        // A link like "socket:[12345]" (14 characters) gives substr(8, 5) = "12345", the inode
        // number in the inode column of /proc/net/tcp.
        if (!unreadable && target.starts_with("socket:[") && target.ends_with("]"))
            sockets.insert(target.substr(8, target.size() - 9));
    }
    // "sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt
    // uid timeout inode ...", the address as hex "0100007F:1F90", LISTEN is 0A.
    std::ifstream table("/proc/net/tcp");
    std::string line;
    // The first line is the column header.
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
            timeout >> inode;
        const std::size_t colon = local.find(':');
        if (state != "0A" || colon == std::string::npos || !sockets.contains(inode))
            continue;
        // The port half is hexadecimal: "0100007F:1F90" gives 0x1F90 = 8080.
        if (std::stoi(local.substr(colon + 1), nullptr, 16) == port)
            return true;
    }
    return false;
}

std::string trimmed(std::string text)
{
    // Only trailing newlines, carriage returns and spaces go; leading text is kept.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

// "SHA256:" and the base64 digest without padding, from the hexadecimal
// colon form openssl prints.
std::string fingerprintFromOpensslOutput(const std::string& output)
{
    // Only the text after the first '=' is used; without one the fingerprint is "".
    const std::size_t equals = output.find('=');
    if (equals == std::string::npos)
        return {};
    std::string hex = trimmed(output.substr(equals + 1));
    std::string bytes;
    // Steps of three skip the colons: "AB:CD:EF" reads at 0, 3 and 6 and gives the bytes 0xAB,
    // 0xCD, 0xEF.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 3)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    std::string encoded;
    // The raw bytes go to base64 through its standard input file; -w0 keeps the result on one
    // line.
    if (runTool({"/usr/bin/base64", "-w0"}, &encoded, bytes) != 0)
        return {};
    encoded = trimmed(encoded);
    // A SHA-256 digest of 32 bytes encodes to 44 characters ending in one '=', so 43 remain.
    while (!encoded.empty() && encoded.back() == '=')
        encoded.pop_back();
    return "SHA256:" + encoded;
}

std::string certificateFingerprint(const std::string& certificate)
{
    std::string output;
    if (runTool(
            {"/usr/bin/openssl", "x509", "-in", certificate, "-noout", "-fingerprint", "-sha256"},
            &output) != 0)
        return {};
    return fingerprintFromOpensslOutput(output);
}

} // namespace

std::string secureServersUnavailable()
{
    // Checked first, since every later step of the servers needs root.
    if (::geteuid() != 0)
        return "the secure servers need a local user, which only root can make";
    // The first tool that is not executable is named; "" only when all five are present.
    for (const char* tool : {"/usr/sbin/vsftpd", "/usr/sbin/sshd", "/usr/sbin/useradd",
                             "/usr/bin/ssh-keygen", "/usr/bin/openssl"})
        if (::access(tool, X_OK) != 0)
            return std::string(tool) +
                   " is missing (scripts/install-deps.sh --tests installs vsftpd and "
                   "openssh-server)";
    return {};
}

LocalUser::LocalUser()
{
    // Without root, nothing is made: m_made stays false and the destructor has no name or folder
    // to remove.
    if (::geteuid() != 0)
        return;
    m_folder = makeTemporaryFolder("pf-user-");
    if (m_folder.empty())
        return;
    // Servers running as the user must reach the home folder.
    fs::permissions(m_folder,
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    // "pft" and nine random characters, a 12-character account name.
    m_name = "pft" + randomWord(9);
    m_password = "Pw-" + randomWord(14);
    m_home = m_folder + "/home";
    fs::create_directory(m_home);
    // -M makes no home folder, since it was created above; if useradd fails, m_name is already set
    // and the destructor still runs userdel on it.
    if (runTool({"/usr/sbin/useradd", "-M", "-d", m_home, "-s", "/bin/bash", m_name}) != 0)
        return;
    // chpasswd reads "name:password" lines on standard input; "name:" in chown also sets the
    // user's login group. Both must succeed for made().
    m_made = runTool({"/usr/sbin/chpasswd"}, nullptr, m_name + ":" + m_password + "\n") == 0 &&
             runTool({"/bin/chown", m_name + ":", m_home}) == 0;
}

LocalUser::~LocalUser()
{
    // userdel -f runs for any chosen name, even one whose useradd failed.
    if (!m_name.empty())
        (void)runTool({"/usr/sbin/userdel", "-f", m_name});
    if (!m_folder.empty()) {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
}

bool LocalUser::authorizeKey(const std::string& keyFile) const
{
    const std::string folder = home() + ".ssh";
    fs::create_directories(folder);
    // Appending lets several keys be authorized; the temporary stream is closed at the end of this
    // statement, before chown runs.
    std::ofstream(folder + "/authorized_keys", std::ios::app)
        << pf::testing::readFileText(keyFile + ".pub");
    // -R hands both .ssh and authorized_keys to the user.
    return runTool({"/bin/chown", "-R", m_name + ":", folder}) == 0;
}

ServerProcess::~ServerProcess()
{
    stop();
}

bool ServerProcess::start(const std::vector<std::string>& argv, const std::string& logFile,
                          int port)
{
    std::vector<char*> arguments;
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Standard output is appended to logFile, and the next action makes standard error the same
    // file.
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int spawned =
        posix_spawn(&m_pid, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        m_pid = -1;
        return false;
    }
    // Polls every 20 milliseconds for at most 20 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (listensOn(m_pid, port))
            return true;
        int status = 0;
        // WNOHANG reaps a server that already exited, so no zombie is left and m_pid is not killed
        // later.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1; // died before it listened
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Timed out: stop kills and reaps the server, leaving m_pid at -1.
    stop();
    return false;
}

namespace {

// The processes below pid, by their parent links in /proc: a server's
// sessions run in children (and grandchildren) of their own, which may have
// left its process group, and must end with it.
std::vector<pid_t> descendantsOf(pid_t pid)
{
    // Parent pid to child pid for every process in /proc.
    std::multimap<pid_t, pid_t> children;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // Only numeric names are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // "pid (comm) state ppid ...": comm may hold blanks and parentheses.
        const std::string stat = pf::testing::readFileText(entry.path().string() + "/stat");
        // The last ')' ends comm even if it holds parentheses: "7 (a) b) S 1" leaves " S 1", state
        // S, parent 1.
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        pid_t parent = 0;
        // A process gone between listing and reading gives no parent and is skipped.
        if (rest >> state >> parent)
            children.emplace(parent, static_cast<pid_t>(std::stol(name)));
    }
    std::vector<pid_t> found;
    // Walks down from pid; the result holds descendants only, not pid itself.
    std::vector<pid_t> pending = {pid};
    while (!pending.empty()) {
        const pid_t next = pending.back();
        pending.pop_back();
        const auto [first, last] = children.equal_range(next);
        for (auto at = first; at != last; ++at) {
            found.push_back(at->second);
            pending.push_back(at->second);
        }
    }
    return found;
}

} // namespace

void ServerProcess::stop()
{
    if (m_pid <= 0)
        return;
    // The sessions first, so none is left talking to a client; each by its
    // process id.
    ::kill(m_pid, SIGSTOP);
    for (const pid_t session : descendantsOf(m_pid))
        ::kill(session, SIGKILL);
    ::kill(m_pid, SIGKILL);
    int status = 0;
    // Only the server itself is waited for, as the one direct child of this process.
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    // With m_pid at -1, a second stop and the destructor do nothing.
    m_pid = -1;
}

void ServerProcess::freeze()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGSTOP);
    // SIGKILL in stop also ends stopped processes, so a frozen server can still be stopped.
    for (const pid_t session : descendantsOf(m_pid))
        ::kill(session, SIGSTOP);
}

TestCertificate makeSelfSignedCertificate(const std::string& folder, const std::string& name,
                                          const std::string& commonName)
{
    TestCertificate made;
    made.certificate = folder + "/" + name + ".pem";
    made.key = folder + "/" + name + ".key";
    // -nodes leaves the key unencrypted; on failure an empty TestCertificate with empty paths is
    // returned.
    if (runTool({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj",
                 "/CN=" + commonName, "-days", "30", "-keyout", made.key, "-out",
                 made.certificate}) != 0)
        return {};
    // The fingerprint may be "" even though the files exist, if openssl or base64 fails here.
    made.fingerprint = certificateFingerprint(made.certificate);
    return made;
}

TestAuthority makeAuthority(const std::string& folder)
{
    TestAuthority authority;
    authority.folder = folder;
    authority.root = makeSelfSignedCertificate(folder, "authority", "Pictureforge Test-CA");
    return authority;
}

TestCertificate signCertificate(const TestAuthority& authority, const std::string& name,
                                const std::string& alternativeNames)
{
    TestCertificate made;
    const std::string request = authority.folder + "/" + name + ".csr";
    const std::string extensions = authority.folder + "/" + name + ".ext";
    made.certificate = authority.folder + "/" + name + ".pem";
    made.key = authority.folder + "/" + name + ".key";
    pf::testing::writeFileText(extensions, "subjectAltName=" + alternativeNames + "\n");
    // First a fresh key and signing request, then the authority signs it with the extension file;
    // either failure returns an empty certificate.
    if (runTool({"/usr/bin/openssl", "req", "-new", "-newkey", "rsa:2048", "-nodes", "-subj",
                 "/CN=" + name, "-keyout", made.key, "-out", request}) != 0 ||
        runTool({"/usr/bin/openssl", "x509", "-req", "-in", request, "-CA",
                 authority.root.certificate, "-CAkey", authority.root.key, "-CAcreateserial",
                 "-days", "30", "-extfile", extensions, "-out", made.certificate}) != 0)
        return {};
    made.fingerprint = certificateFingerprint(made.certificate);
    return made;
}

VsftpdServer::VsftpdServer(const LocalUser& user, const TestCertificate* certificate,
                           const std::string& folder)
{
    (void)launch(user, folder, certificate);
}

bool VsftpdServer::launch(const LocalUser& user, const std::string& folder,
                          const TestCertificate* tls)
{
    // Without a made user nothing starts and m_port stays 0.
    if (!user.made())
        return false;
    // The folder named by secure_chroot_dir below; owner rwx, others only search.
    const std::string empty = folder + "/vsftpd-empty";
    fs::create_directories(empty);
    fs::permissions(empty, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    m_log = folder + "/vsftpd.log";
    const std::string config = folder + "/vsftpd.conf";
    // The port is chosen before the server binds it: another may take it in
    // between, so try a few.
    for (int attempt = 0; attempt < 5 && m_port == 0; ++attempt) {
        const int port = unusedLoopbackPort();
        std::string text = "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\n"
                           "listen_port=" +
                           std::to_string(port) +
                           "\nbackground=NO\nanonymous_enable=NO\nlocal_enable=YES\n"
                           "write_enable=YES\nlocal_umask=022\npasv_enable=YES\nport_enable=YES\n"
                           "connect_from_port_20=NO\nseccomp_sandbox=NO\n"
                           "secure_chroot_dir=" +
                           empty +
                           "\npam_service_name=vsftpd\nuserlist_enable=NO\n"
                           "log_ftp_protocol=YES\nxferlog_enable=YES\nxferlog_std_format=NO\n"
                           "dual_log_enable=NO\nvsftpd_log_file=" +
                           m_log + "\n";
        // With a certificate, logins and data must use TLS and data connections must reuse the
        // control session's TLS session.
        if (tls) {
            text += "ssl_enable=YES\nallow_anon_ssl=NO\nforce_local_logins_ssl=YES\n"
                    "force_local_data_ssl=YES\nrequire_ssl_reuse=YES\ndebug_ssl=YES\n"
                    "rsa_cert_file=" +
                    tls->certificate + "\nrsa_private_key_file=" + tls->key + "\n";
        } else {
            text += "ssl_enable=NO\n";
        }
        pf::testing::writeFileText(config, text);
        // The configuration is rewritten with each port; start returns true only once vsftpd
        // listens there.
        if (m_process.start({"/usr/sbin/vsftpd", config}, folder + "/vsftpd.out", port))
            m_port = port;
    }
    return started();
}

std::vector<std::string> VsftpdServer::protocol() const
{
    // 'Sun Dec 13 16:41:34 2026 [pid 1543] [user] FTP command: Client "127.0.0.1", "PBSZ 0"'
    std::vector<std::string> lines;
    std::istringstream log(pf::testing::readFileText(m_log));
    for (std::string line; std::getline(log, line);) {
        // In "[pid 1543] ..." the entry becomes "1543 "; lines without a pid are skipped.
        const std::size_t pid = line.find("[pid ");
        if (pid == std::string::npos)
            continue;
        const std::size_t pidEnd = line.find(']', pid);
        const std::string entry = line.substr(pid + 5, pidEnd - pid - 5) + " ";
        for (const char* kind : {"FTP command: ", "FTP response: "}) {
            const std::size_t at = line.find(kind);
            if (at == std::string::npos)
                continue;
            // The text after '", "', e.g. "PBSZ 0", with the closing quote removed below.
            const std::size_t comma = line.find("\", \"", at);
            if (comma == std::string::npos)
                continue;
            std::string text = line.substr(comma + 4);
            if (!text.empty() && text.back() == '"')
                text.pop_back();
            // kind[4] is 'c' in "FTP command: " and 'r' in "FTP response: ".
            lines.push_back(entry + (kind[4] == 'c' ? "> " : "< ") + text);
        }
    }
    return lines;
}

bool VsftpdServer::passwordSentInClear() const
{
    // A 234 reply marks its session as TLS; a later PASS from that pid counts as encrypted.
    std::vector<std::string> encrypted; // sessions (pids) that turned to TLS
    for (const std::string& line : protocol()) {
        // "1543 > PASS x" splits into pid "1543" and text "> PASS x".
        const std::string pid = line.substr(0, line.find(' '));
        const std::string text = line.substr(line.find(' ') + 1);
        if (text.starts_with("< 234 "))
            encrypted.push_back(pid);
        if (text.starts_with("> PASS") &&
            std::find(encrypted.begin(), encrypted.end(), pid) == encrypted.end())
            return true;
    }
    return false;
}

int VsftpdServer::loginCount() const
{
    // Counts "OK LOGIN" anywhere in the whole log.
    return occurrences(pf::testing::readFileText(m_log), "OK LOGIN");
}

int VsftpdServer::reusedDataSessions() const
{
    // debug_ssl: '... "SSL version: TLSv1.3, SSL cipher: ..., reused, no cert"'
    return occurrences(pf::testing::readFileText(m_log), ", reused,");
}

SshdServer::SshdServer(const std::string& folder, const SshdOptions& options) : m_folder(folder)
{
    const std::string hostKey = folder + "/ssh_host_" + options.hostKeyType + "_key";
    // A host key without passphrase; on failure m_port stays 0 and the server never started.
    if (!makeSshKey(hostKey, "", options.hostKeyType))
        return;
    m_fingerprint = sshKeyFingerprint(hostKey + ".pub");
    const std::string publicKey = trimmed(pf::testing::readFileText(hostKey + ".pub"));
    // Drops the comment after the last blank: "ssh-ed25519 AAAA... pictureforge-test" gives
    // "ssh-ed25519 AAAA...".
    m_publicKey = publicKey.substr(0, publicKey.rfind(' '));
    std::error_code ignored;
    // The privilege separation folder sshd expects; an error is ignored, and start then reports
    // whether sshd came up.
    fs::create_directories("/run/sshd", ignored);
    m_log = folder + "/sshd.log";
    const std::string config = folder + "/sshd_config";
    for (int attempt = 0; attempt < 5 && m_port == 0; ++attempt) {
        const int port = unusedLoopbackPort();
        pf::testing::writeFileText(
            config, "Port " + std::to_string(port) + "\nListenAddress 127.0.0.1\nHostKey " +
                        hostKey + "\nPidFile " + folder +
                        "/sshd.pid\nPasswordAuthentication yes\n"
                        "KbdInteractiveAuthentication no\nPubkeyAuthentication yes\n"
                        "AuthorizedKeysFile .ssh/authorized_keys\nUsePAM yes\n"
                        "StrictModes no\nSubsystem sftp " +
                        options.sftpServer +
                        "\nLogLevel VERBOSE\nMaxStartups 100\nMaxSessions 100\n" +
                        options.moreConfig);
        // -D keeps sshd in the foreground, so the spawned pid is the listening process; -E sends
        // its log to m_log.
        if (m_process.start({"/usr/sbin/sshd", "-D", "-f", config, "-E", m_log},
                            folder + "/sshd.out", port))
            m_port = port;
    }
}

std::string SshdServer::knownHostsLine() const
{
    // The bracketed host form is the one known_hosts uses for a port other than 22.
    return "[127.0.0.1]:" + std::to_string(m_port) + " " + m_publicKey + "\n";
}

bool makeSshKey(const std::string& path, const std::string& passphrase, const std::string& type)
{
    // -N gives the passphrase ("" for none); -f writes path and path.pub.
    return runTool({"/usr/bin/ssh-keygen", "-q", "-t", type, "-N", passphrase, "-C",
                    "pictureforge-test", "-f", path}) == 0;
}

std::string sshKeyFingerprint(const std::string& publicKeyFile)
{
    // "256 SHA256:i0uI... comment (ED25519)"
    std::string output;
    if (runTool({"/usr/bin/ssh-keygen", "-l", "-E", "sha256", "-f", publicKeyFile}, &output) != 0)
        return {};
    const std::size_t start = output.find("SHA256:");
    if (start == std::string::npos)
        return {};
    // "256 SHA256:abc comment" gives "SHA256:abc".
    return output.substr(start, output.find(' ', start) - start);
}

} // namespace pf::publish::testing
