/*
 * Turns libcurl's verbose trace of one FTP call into a list of exchanges, one per command sent,
 * with the greeting first under an empty verb. onTrace sends outgoing header lines to onCommand,
 * which opens a new exchange, and incoming lines to onReplyLine, which fills the newest exchange.
 * A reply is therefore credited to whatever command was sent last before it. A multi-line reply
 * stays open across calls in m_openReply until its closing line, and a line that cannot begin a
 * reply marks the peer foreign. The query methods then read the collected exchanges and flags.
 */
#include "publish/detail/FtpConversation.h"

#include "common/TextEncoding.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace pf::publish::detail {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool beginsWithCode(std::string_view line)
{
    return line.size() >= 3 && isDigit(line[0]) && isDigit(line[1]) && isDigit(line[2]);
}

std::string_view withoutLineEnd(std::string_view line)
{
    // Strips any mix of trailing CR and LF, so "226 Done\r\n" becomes "226 Done".
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

// Servers that insist on TLS say so in their refusal: vsftpd "Non-anonymous
// sessions must use encryption.", pure-ftpd "cleartext sessions are not
// accepted", ProFTPD "SSL/TLS required on the control channel".
bool speaksOfEncryption(std::string_view line)
{
    const std::string lower = text::asciiLower(line);
    // Matches substrings of the lowered line, so "SSL" and "unencrypted" both count.
    for (const char* word : {"tls", "ssl", "encrypt", "cleartext", "secure"})
        if (lower.find(word) != std::string::npos)
            return true;
    return false;
}

} // namespace

int FtpConversation::onTrace(CURL*, curl_infotype type, char* data, std::size_t size, void* self)
{
    auto& conversation = *static_cast<FtpConversation*>(self);
    const std::string_view line(data, size);
    if (type == CURLINFO_HEADER_OUT)
        conversation.onCommand(line);
    else if (type == CURLINFO_HEADER_IN)
        conversation.onReplyLine(line);
    // libcurl expects 0 from a debug callback.
    return 0;
}

void FtpConversation::onCommand(std::string_view line)
{
    line = withoutLineEnd(line);
    // The verb is the text before the first blank: "stor a.txt" gives "STOR" with the argument
    // "a.txt".
    const std::size_t blank = line.find(' ');
    FtpExchange exchange;
    exchange.verb = text::asciiLower(line.substr(0, blank));
    for (char& c : exchange.verb)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    // Dropping PASS's argument keeps the password out of the exchange list.
    if (exchange.verb != "PASS" && blank != std::string_view::npos)
        exchange.argument = std::string(line.substr(blank + 1));
    // The greeting has no command: it goes first, under an empty verb.
    if (m_exchanges.empty())
        m_exchanges.emplace_back();
    m_exchanges.push_back(std::move(exchange));
}

void FtpConversation::onReplyLine(std::string_view line)
{
    line = withoutLineEnd(line);
    if (m_openReply == 0 && !beginsWithCode(line)) {
        m_foreign = true;
        return;
    }
    if (m_openReply != 0) {
        // Inside a multi-line reply only "<code> " ends it.
        m_openSpeaksOfEncryption = m_openSpeaksOfEncryption || speaksOfEncryption(line);
        // With an open 220, only "220 ..." or a bare "220" closes it; "220-more" or plain text
        // continues the reply and is only checked for encryption words.
        const std::string prefix = std::to_string(m_openReply) + ' ';
        if (!line.starts_with(prefix) && line != std::to_string(m_openReply))
            return;
    }
    m_anyReply = true;
    // "550 No" gives 5*100 + 5*10 + 0 = 550.
    const int code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
    // A hyphen after the code opens a multi-line reply: "150-..." stays open, while "150 ..." or
    // "150" ends it.
    const bool lastLine = line.size() == 3 || line[3] != '-';
    const bool encryption = m_openSpeaksOfEncryption || speaksOfEncryption(line);
    if (!lastLine) {
        m_openReply = code;
        m_openSpeaksOfEncryption = encryption;
        return;
    }
    m_openReply = 0;
    m_openSpeaksOfEncryption = false;
    if (code == 120) // ready in a moment: the real greeting follows
        return;
    if (m_exchanges.empty())
        m_exchanges.emplace_back(); // the greeting
    // Later replies overwrite earlier ones: for STOR, 150 then 226 leaves reply 226 and worstReply
    // 226.
    FtpExchange& exchange = m_exchanges.back();
    exchange.reply = code;
    exchange.worstReply = std::max(exchange.worstReply, code);
    exchange.speaksOfEncryption = exchange.speaksOfEncryption || encryption;
    if (code == 230)
        m_loginAccepted = true;
    // "213 1024" sets number to 1024; an unparsable size leaves -1.
    if (exchange.verb == "SIZE" && code == 213 && line.size() > 4) {
        const std::string_view digits = line.substr(4);
        long long size = -1;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), size);
        if (error == std::errc())
            exchange.number = size;
    }
}

bool FtpConversation::loggedIn() const
{
    if (m_foreign)
        return false;
    // A new connection needs a 220 greeting and some 230; a reused one counts as logged in once
    // any reply arrived.
    return greeted() ? firstReply() == 220 && m_loginAccepted : m_anyReply;
}

const FtpExchange* FtpConversation::last(std::string_view verb) const
{
    for (auto at = m_exchanges.rbegin(); at != m_exchanges.rend(); ++at)
        if (at->verb == verb)
            return &*at;
    return nullptr;
}

const FtpExchange* FtpConversation::latest() const
{
    for (auto at = m_exchanges.rbegin(); at != m_exchanges.rend(); ++at)
        if (at->verb != "QUIT")
            return &*at;
    return nullptr;
}

bool FtpConversation::anyReplySpeaksOfEncryption() const
{
    for (const FtpExchange& exchange : m_exchanges)
        if (exchange.speaksOfEncryption && exchange.worstReply >= 400)
            return true;
    return false;
}

} // namespace pf::publish::detail
