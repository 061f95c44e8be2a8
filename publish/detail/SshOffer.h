#pragma once
// What an SSH server offers for its key exchange, read on a connection of
// its own when libssh2 could not agree with it: libssh2 then says no more
// than "Unable to exchange encryption keys", while the server's offer tells
// which part failed. Private to publish/.
//
// The connection sends our version line and nothing else (no login, no key
// exchange of our own): the server speaks first after the version lines
// with its SSH_MSG_KEXINIT (RFC 4253, 7.1), which lists in clear text the
// methods it accepts.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace pf::publish::detail {

struct SshOffer {
    std::vector<std::string> hostKeyKinds; // "ssh-ed25519", "rsa-sha2-512", ...
};

// The offer of the SSH server at host:port; empty when nothing answers
// there within timeLimit, or what answers is no SSH server.
std::optional<SshOffer> readSshOffer(const std::string& host, int port,
                                     std::chrono::milliseconds timeLimit);

// The host key kinds the libssh2 under libcurl can check: Debian 12's
// libssh2 1.10 knows RSA keys only with SHA-1 signatures ("ssh-rsa"), which
// OpenSSH 8.8 and later no longer offer by default; 1.11 added the SHA-2
// ones.
std::vector<std::string> checkableHostKeyKinds();

} // namespace pf::publish::detail
