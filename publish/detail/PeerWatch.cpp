#include "publish/detail/PeerWatch.h"

// The kernel's own struct tcp_info: glibc's copy in <netinet/tcp.h> lacks the
// byte counters (Linux 4.1 and later).
#include <linux/tcp.h>
#include <netinet/in.h>
#include <optional>
#include <set>
#include <sys/select.h>
#include <sys/socket.h>

namespace pf::publish::detail {

namespace {

// The bytes of a TCP connection that show the peer alive: those it sent us
// and those of ours it acknowledged. Nothing for what is no TCP socket (or
// no longer one).
std::optional<std::uint64_t> bytesExchanged(int socket)
{
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
        return std::nullopt;
    // A kernel older than the counters leaves them out; they read 0 then,
    // and the transfer's own bytes still count.
    return static_cast<std::uint64_t>(info.tcpi_bytes_received) +
           static_cast<std::uint64_t>(info.tcpi_bytes_acked);
}

// Both ends of a connected socket, as bytes: what tells one connection from
// another that later gets the same number. Empty for what is no socket.
std::string endsOf(int socket)
{
    sockaddr_storage local{};
    sockaddr_storage peer{};
    socklen_t localLength = sizeof local;
    socklen_t peerLength = sizeof peer;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
        ::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
        return {};
    return std::string(reinterpret_cast<const char*>(&local), localLength) +
           std::string(reinterpret_cast<const char*>(&peer), peerLength);
}

// The sockets libcurl waits on now, and the one of the connection it uses
// (which it may not wait on at the moment). libcurl leaves out of its sets
// sockets numbered FD_SETSIZE or more; the connection's own is there still.
std::set<int> socketsInUse(CURLM* multi, CURL* easy)
{
    std::set<int> sockets;
    fd_set reading;
    fd_set writing;
    fd_set failing;
    FD_ZERO(&reading);
    FD_ZERO(&writing);
    FD_ZERO(&failing);
    int highest = -1;
    if (multi && curl_multi_fdset(multi, &reading, &writing, &failing, &highest) == CURLM_OK)
        for (int socket = 0; socket <= highest; ++socket)
            if (FD_ISSET(socket, &reading) || FD_ISSET(socket, &writing))
                sockets.insert(socket);
    curl_socket_t active = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(easy, CURLINFO_ACTIVESOCKET, &active) == CURLE_OK &&
        active != CURL_SOCKET_BAD)
        sockets.insert(static_cast<int>(active));
    return sockets;
}

} // namespace

PeerWatch::PeerWatch(std::chrono::milliseconds timeLimit, TransferProgress* progress,
                     std::function<void()> whenStalled)
    : m_timeLimit(timeLimit), m_progress(progress), m_whenStalled(std::move(whenStalled)),
      m_lastAnswer(Clock::now()), m_lastLook(Clock::now())
{
}

void PeerWatch::noteSockets(CURLM* multi, CURL* easy)
{
    for (const int socket : socketsInUse(multi, easy)) {
        const std::string ends = endsOf(socket);
        const auto seen = m_sockets.find(socket);
        if (ends.empty() || (seen != m_sockets.end() && seen->second.ends == ends))
            continue;
        // A connection seen for the first time is one just made: an answer
        // in itself.
        m_sockets[socket] = {ends, bytesExchanged(socket).value_or(0)};
        m_lastAnswer = Clock::now();
    }
}

bool PeerWatch::socketsMoved()
{
    bool moved = false;
    for (auto& [socket, seen] : m_sockets) {
        const std::optional<std::uint64_t> now = bytesExchanged(socket);
        if (now && *now != seen.bytes) {
            seen.bytes = *now;
            moved = true;
        }
    }
    return moved;
}

PeerWatch::Verdict PeerWatch::look(curl_off_t bytesMoved)
{
    if (m_verdict != Verdict::Go)
        return m_verdict;
    const Clock::time_point now = Clock::now();
    if (now - m_lastLook < kLookPeriod)
        return m_verdict;
    m_lastLook = now;
    if (m_progress) {
        m_progress->keepAlive();
        if (m_progress->transferCancelled()) {
            m_verdict = Verdict::Cancelled;
            return m_verdict;
        }
    }
    if (bytesMoved != m_bytesMoved || socketsMoved()) {
        m_bytesMoved = bytesMoved;
        m_lastAnswer = now;
    } else if (now - m_lastAnswer >= m_timeLimit) {
        m_verdict = Verdict::Stalled;
        if (m_whenStalled)
            m_whenStalled();
    }
    return m_verdict;
}

void PeerWatch::cutOff() const
{
    for (const auto& [socket, seen] : m_sockets)
        if (endsOf(socket) == seen.ends)
            (void)::shutdown(socket, SHUT_RDWR);
}

int PeerWatch::onProgress(void* self, curl_off_t, curl_off_t downloaded, curl_off_t,
                          curl_off_t uploaded)
{
    auto& watch = *static_cast<PeerWatch*>(self);
    if (watch.look(downloaded + uploaded) == Verdict::Go)
        return 0;
    // libcurl may be waiting inside a call of its own, and may close the
    // connection politely after it: with the sockets shut, neither waits for
    // a server that stopped answering.
    watch.cutOff();
    return 1;
}

} // namespace pf::publish::detail
