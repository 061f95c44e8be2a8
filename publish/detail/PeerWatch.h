#pragma once
// PeerWatch: the time limit of every step of a call, and the user's cancel.
// Private to publish/.
//
// libcurl bounds some waits by itself (making the connection, an FTP reply)
// but not all of them: an SFTP command (rename, mkdir, rm, opening a file)
// waits for its reply without end, and a stalled transfer ends only by a
// speed check that averages over several seconds. The watch looks at the
// call's sockets instead: as long as the server sends bytes or acknowledges
// ours, it is answering; when none of them has moved for the time limit,
// the step has got no answer, whatever step it is.
//
// It is asked from the wait loop of SessionState::perform and from libcurl's
// progress callback, which libcurl calls also inside the waits it makes on
// its own (an FTP reply after a transfer, the close of an SFTP file). Either
// way it hands control to the window (TransferProgress::keepAlive) about
// every 50 milliseconds and asks whether the user cancelled.

#include "publish/FtpClient.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace pf::publish::detail {

class PeerWatch {
public:
    enum class Verdict {
        Go,        // the server answers; go on
        Stalled,   // nothing moved for the time limit
        Cancelled, // the user cancelled
    };

    // whenStalled is called once, at the moment the verdict turns Stalled,
    // while what the call was waiting for can still be told.
    PeerWatch(std::chrono::milliseconds timeLimit, TransferProgress* progress,
              std::function<void()> whenStalled);

    // Adds the sockets libcurl waits on now, and the one of its connection,
    // to those watched. Only from outside libcurl's calls.
    void noteSockets(CURLM* multi, CURL* easy);

    // Looks at most every kLookPeriod: keeps the window alive, asks for the
    // cancel, and counts bytes moved (bytesMoved: what libcurl sent and
    // received of the transfer so far) as an answer. Once it is not Go, the
    // verdict stays.
    Verdict look(curl_off_t bytesMoved);
    Verdict verdict() const { return m_verdict; }

    // Ends the connections watched both ways (shutdown, not close: the
    // sockets stay libcurl's), so libcurl's next read or write fails at once
    // wherever it waits, and no server that stopped answering is waited for
    // when libcurl closes the connection. A socket libcurl has closed since
    // it was seen is left alone: its number may belong to another file now.
    void cutOff() const;

    // libcurl's progress callback (CURLOPT_XFERINFOFUNCTION with the watch
    // as its data): a verdict other than Go ends the transfer. libcurl calls
    // it inside its own waits too, which end with it.
    static int onProgress(void* self, curl_off_t downloadTotal, curl_off_t downloaded,
                          curl_off_t uploadTotal, curl_off_t uploaded);

    static constexpr std::chrono::milliseconds kLookPeriod{50};

private:
    // Whether any watched socket moved since the last look.
    bool socketsMoved();

    using Clock = std::chrono::steady_clock;
    std::chrono::milliseconds m_timeLimit;
    TransferProgress* m_progress;
    std::function<void()> m_whenStalled;
    Clock::time_point m_lastAnswer;
    Clock::time_point m_lastLook;
    curl_off_t m_bytesMoved = 0;
    // Per socket: which connection it was when seen (both its ends), and
    // the bytes the server sent us and acknowledged of ours.
    struct Watched {
        std::string ends;
        std::uint64_t bytes = 0;
    };
    std::map<int, Watched> m_sockets;
    Verdict m_verdict = Verdict::Go;
};

} // namespace pf::publish::detail
