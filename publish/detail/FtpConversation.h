#pragma once
// FtpConversation: what libcurl's protocol trace of one FTP call tells: the
// commands sent and the server's replies, one exchange per command. Private
// to publish/.
//
// A new connection starts with the greeting (220) and is logged in after
// 230; a reused one answers our first command right away. A line that should
// begin a reply but does not begin with three digits is not FTP at all (an
// SSH banner, a web server, garbage): the peer is foreign and the call ends
// at once instead of waiting for a reply that never comes.
//
// Nothing of a PASS line is kept, not even its length; of the replies only
// the code, the number of a SIZE reply and whether the text speaks of
// encryption.

#include <curl/curl.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf::publish::detail {

struct FtpExchange {
    std::string verb;                // "MKD", "STOR", ... in upper case; "" for the greeting
    std::string argument;            // what followed the verb; never kept for PASS
    int reply = 0;                   // the last complete reply to it (150, then 226 for STOR)
    int worstReply = 0;              // the highest reply code it got
    bool speaksOfEncryption = false; // a reply mentioned TLS, SSL or encryption
    long long number = -1;           // 213 to SIZE: the size
};

class FtpConversation {
public:
    // The trace callback (CURLOPT_DEBUGFUNCTION with this as its data).
    static int onTrace(CURL*, curl_infotype type, char* data, std::size_t size, void* self);

    bool foreign() const { return m_foreign; }
    bool anyReply() const { return m_anyReply; }
    // The first complete reply of the call: the greeting on a new connection.
    int firstReply() const { return m_exchanges.empty() ? 0 : m_exchanges.front().reply; }
    bool loginAccepted() const { return m_loginAccepted; }

    // Whether the call opened a control connection of its own: a server
    // greeted it (data connections of passive mode do not count).
    bool greeted() const { return !m_exchanges.empty() && m_exchanges.front().reply != 0; }
    // A new connection must have greeted with 220 and accepted the login; a
    // reused one was logged in already and answered.
    bool loggedIn() const;

    // The last exchange of verb; null when it was not sent.
    const FtpExchange* last(std::string_view verb) const;
    // The last command sent (QUIT left out), or the greeting before any;
    // null before the greeting.
    const FtpExchange* latest() const;
    // Whether any reply of the call spoke of encryption (TLS, SSL).
    bool anyReplySpeaksOfEncryption() const;

private:
    void onCommand(std::string_view line);
    void onReplyLine(std::string_view line);

    bool m_anyReply = false;
    bool m_loginAccepted = false;
    bool m_foreign = false;
    int m_openReply = 0; // the code of a multi-line reply whose last line is due
    bool m_openSpeaksOfEncryption = false;
    std::vector<FtpExchange> m_exchanges;
};

} // namespace pf::publish::detail
