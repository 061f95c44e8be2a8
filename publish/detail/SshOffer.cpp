/*
 * Finds out which host key kinds an SSH server offers, without libssh2. readSshOffer opens its own
 * TCP connection under one deadline, sends an identification line, skips any lines before the
 * server's version line, and parses the server's first binary packet, the key exchange init, far
 * enough to return its second name-list. Every blocking step shares that deadline through waitFor,
 * which polls the non-blocking socket. checkableHostKeyKinds lists the kinds the linked libssh2
 * can verify, widened by its version, so a caller can compare the two lists. The Socket wrapper
 * closes the connection on every return path.
 */
#include "publish/detail/SshOffer.h"

#include <curl/curl.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace pf::publish::detail {

namespace {

using Clock = std::chrono::steady_clock;

// The most a server may send before its version line (RFC 4253, 4.2 allows
// other lines first), and the largest packet it must accept (6.1).
constexpr std::size_t kMaxBeforeVersion = 8192;
// A packet length above this ends the read instead of growing the buffer further.
constexpr std::uint32_t kMaxPacket = 35000;
// Message number of the key exchange init, checked as the payload's first byte.
constexpr unsigned char kKexInit = 20;

// Owns one descriptor and closes it on destruction. A moved-from object holds -1 after
// construction, or the target's old descriptor after assignment, which its own destructor then
// closes.
class Socket {
public:
    Socket() = default;
    explicit Socket(int descriptor) : m_descriptor(descriptor) {}
    ~Socket()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    Socket(Socket&& other) noexcept : m_descriptor(other.m_descriptor) { other.m_descriptor = -1; }
    Socket& operator=(Socket&& other) noexcept
    {
        std::swap(m_descriptor, other.m_descriptor);
        return *this;
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int get() const { return m_descriptor; }
    bool valid() const { return m_descriptor >= 0; }

private:
    int m_descriptor = -1;
};

int millisecondsUntil(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Clamped at zero: a negative timeout would make poll wait without limit, so a deadline
    // already passed becomes an immediate check.
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until socket is ready for events; false at the deadline or on error.
bool waitFor(int socket, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd entry{socket, events, 0};
        // The timeout is recomputed on each pass, so a poll interrupted by a signal resumes with
        // only the time still left.
        const int ready = ::poll(&entry, 1, millisecondsUntil(deadline));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

Socket connectTo(const std::string& host, int port, Clock::time_point deadline)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return {};
    Socket connected;
    // Addresses are tried in resolver order until one connects. All share one deadline, so once it
    // has passed, later addresses get only a zero-length wait.
    for (const addrinfo* address = found; address && !connected.valid();
         address = address->ai_next) {
        // Non-blocking so that connect can be bounded by the deadline; close-on-exec keeps the
        // descriptor out of any program started later.
        Socket candidate(::socket(address->ai_family,
                                  address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                  address->ai_protocol));
        if (!candidate.valid())
            continue;
        if (::connect(candidate.get(), address->ai_addr, address->ai_addrlen) != 0) {
            // EINPROGRESS means the connection is under way. Writability marks its end, and
            // SO_ERROR tells whether it succeeded. Any failure moves on to the next address, and
            // the candidate is closed as it goes out of scope.
            if (errno != EINPROGRESS || !waitFor(candidate.get(), POLLOUT, deadline))
                continue;
            int error = 0;
            socklen_t length = sizeof error;
            if (::getsockopt(candidate.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 ||
                error != 0)
                continue;
        }
        connected = std::move(candidate);
    }
    ::freeaddrinfo(found);
    return connected;
}

// Reads more bytes into buffer; false at the deadline, at the end of the
// connection or on an error.
bool receiveMore(int socket, std::string& buffer, Clock::time_point deadline)
{
    char chunk[4096];
    for (;;) {
        // On the non-blocking socket an empty receive queue gives EAGAIN, so the loop waits for
        // input and tries again. A return of zero means the peer closed the connection.
        const ssize_t got = ::recv(socket, chunk, sizeof chunk, 0);
        if (got > 0) {
            buffer.append(chunk, static_cast<std::size_t>(got));
            return true;
        }
        if (got == 0)
            return false;
        if (errno == EINTR)
            continue;
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || !waitFor(socket, POLLIN, deadline))
            return false;
    }
}

// Big-endian, as SSH encodes integers; the caller must supply at least four bytes.
std::uint32_t readUint32(std::string_view bytes)
{
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[0])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[3]));
}

// One name-list (RFC 4251, 5): a length and comma-separated names; empty
// when it runs past the end of payload.
std::optional<std::vector<std::string>> takeNameList(std::string_view& payload)
{
    if (payload.size() < 4)
        return std::nullopt;
    const std::uint32_t length = readUint32(payload);
    payload.remove_prefix(4);
    if (length > payload.size())
        return std::nullopt;
    std::string_view names = payload.substr(0, length);
    payload.remove_prefix(length);
    std::vector<std::string> list;
    // Empty names are dropped: "a,,b" yields a and b. The payload has already been advanced past
    // the whole list, so the next call reads the field after it.
    while (!names.empty()) {
        const std::size_t comma = names.find(',');
        if (comma != 0)
            list.emplace_back(names.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        names.remove_prefix(comma + 1);
    }
    return list;
}

} // namespace

std::optional<SshOffer> readSshOffer(const std::string& host, int port,
                                     std::chrono::milliseconds timeLimit)
{
    const Clock::time_point deadline = Clock::now() + timeLimit;
    const Socket socket = connectTo(host, port, deadline);
    if (!socket.valid())
        return std::nullopt;
    constexpr std::string_view kVersion = "SSH-2.0-Pictureforge\r\n";
    // MSG_NOSIGNAL turns a closed peer into an error return rather than SIGPIPE. A short send also
    // counts as failure.
    if (::send(socket.get(), kVersion.data(), kVersion.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(kVersion.size()))
        return std::nullopt;

    // The server's version line, after any other lines.
    std::string buffer;
    std::size_t packetStart = std::string::npos;
    while (packetStart == std::string::npos) {
        // Each pass rescans the complete lines from the start of the buffer. Lines before the
        // version line are skipped, and any protocol other than 2.0 or 1.99 ends the read.
        for (std::size_t lineStart = 0;;) {
            const std::size_t end = buffer.find('\n', lineStart);
            if (end == std::string::npos)
                break;
            const std::string_view line = std::string_view(buffer).substr(lineStart);
            if (line.starts_with("SSH-")) {
                if (!line.starts_with("SSH-2.0-") && !line.starts_with("SSH-1.99-"))
                    return std::nullopt;
                packetStart = end + 1;
                break;
            }
            lineStart = end + 1;
        }
        if (packetStart != std::string::npos)
            break;
        // The size is checked only before asking for more, so the buffer can reach 8192 plus one
        // 4096-byte chunk before the read gives up.
        if (buffer.size() > kMaxBeforeVersion || !receiveMore(socket.get(), buffer, deadline))
            return std::nullopt;
    }

    // Its first packet, the SSH_MSG_KEXINIT.
    while (buffer.size() < packetStart + 5)
        if (!receiveMore(socket.get(), buffer, deadline))
            return std::nullopt;
    const std::uint32_t packetLength = readUint32(std::string_view(buffer).substr(packetStart));
    const auto padding = static_cast<unsigned char>(buffer[packetStart + 4]);
    // Before key exchange there is no MAC or encryption, so a packet is only a length, a padding
    // length byte, the payload and the padding. The length covers the padding length byte, the
    // payload and the padding, so it must be at least one more than the padding.
    if (packetLength > kMaxPacket || packetLength < 1u + padding)
        return std::nullopt;
    while (buffer.size() < packetStart + 4 + packetLength)
        if (!receiveMore(socket.get(), buffer, deadline))
            return std::nullopt;
    // With packetLength 100 and padding 6, the payload is 93 bytes, starting five bytes after
    // packetStart, and the packet ends at packetStart + 104.
    std::string_view payload =
        std::string_view(buffer).substr(packetStart + 5, packetLength - 1 - padding);
    constexpr std::size_t kCookie = 16;
    if (payload.size() < 1 + kCookie || static_cast<unsigned char>(payload[0]) != kKexInit)
        return std::nullopt;
    // The message number and a 16-byte random cookie come before the name-lists.
    payload.remove_prefix(1 + kCookie);
    // The key exchange methods come first, then the host key kinds.
    if (!takeNameList(payload))
        return std::nullopt;
    std::optional<std::vector<std::string>> hostKeyKinds = takeNameList(payload);
    if (!hostKeyKinds)
        return std::nullopt;
    return SshOffer{std::move(*hostKeyKinds)};
}

std::vector<std::string> checkableHostKeyKinds()
{
    std::vector<std::string> kinds = {"ssh-ed25519",
                                      "ecdsa-sha2-nistp256",
                                      "ecdsa-sha2-nistp384",
                                      "ecdsa-sha2-nistp521",
                                      "ssh-rsa",
                                      "ssh-dss"};
    // "libssh2/1.10.0"
    const curl_version_info_data* version = curl_version_info(CURLVERSION_NOW);
    std::string_view text = version && version->libssh_version ? version->libssh_version : "";
    // Only the text after the slash is parsed.
    if (const std::size_t slash = text.find('/'); slash != std::string_view::npos)
        text.remove_prefix(slash + 1);
    int major = 0;
    int minor = 0;
    const auto [afterMajor, majorError] =
        std::from_chars(text.data(), text.data() + text.size(), major);
    // A number that fails to parse stays 0, so an unreadable version gets only the base list.
    if (majorError == std::errc() && afterMajor < text.data() + text.size() && *afterMajor == '.')
        (void)std::from_chars(afterMajor + 1, text.data() + text.size(), minor);
    // Version 1.11.0 parses to major 1 and minor 11 and also checks RSA keys signed with SHA-2.
    // Version 1.10.0 gets minor 10 and only the base list.
    if (major > 1 || (major == 1 && minor >= 11)) {
        kinds.emplace_back("rsa-sha2-256");
        kinds.emplace_back("rsa-sha2-512");
    }
    return kinds;
}

} // namespace pf::publish::detail
