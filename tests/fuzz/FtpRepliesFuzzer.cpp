// The reader of a server's FTP replies on outside bytes: whatever a peer
// sends where replies belong (multi-line replies that never end, codes of
// any digits, SIZE replies with any number, NUL bytes), line by line as
// libcurl's trace hands it over, between the commands a call sends.

#include "publish/detail/FtpConversation.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length)
{
    pf::publish::detail::FtpConversation conversation;
    const std::string bytes(reinterpret_cast<const char*>(data), length);
    // The commands whose replies the call reads, sent between the lines.
    const char* const commands[] = {"USER u\r\n", "PASS p\r\n", "SIZE x\r\n",
                                    "STOR x\r\n", "MKD x\r\n",  "EPSV\r\n"};
    std::size_t start = 0;
    std::size_t line = 0;
    while (start <= bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        std::string text = bytes.substr(start, end == std::string::npos ? end : end - start + 1);
        if (line % 3 == 1) {
            std::string command = commands[(line / 3) % std::size(commands)];
            (void)pf::publish::detail::FtpConversation::onTrace(
                nullptr, CURLINFO_HEADER_OUT, command.data(), command.size(), &conversation);
        }
        (void)pf::publish::detail::FtpConversation::onTrace(
            nullptr, CURLINFO_HEADER_IN, text.data(), text.size(), &conversation);
        ++line;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    (void)conversation.loggedIn();
    (void)conversation.anyReplySpeaksOfEncryption();
    for (const char* verb : {"", "SIZE", "STOR", "PASS", "EPSV"})
        (void)conversation.last(verb);
    return 0;
}
