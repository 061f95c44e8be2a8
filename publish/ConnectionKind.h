#pragma once
// ConnectionKind: how a publish reaches its server.
//
//   ftps  FTP with explicit TLS (AUTH TLS; control and data protected,
//         PROT P); the certificate checked against the system's store and
//         the host name, or against the fingerprint the user trusted. The
//         default.
//   sftp  SFTP over SSH, with a password or a key file; the host key
//         checked against ~/.ssh/known_hosts and the keys the user trusted.
//   ftp   plain FTP: password and files cross the network readable by
//         anyone on the way. Only when chosen.

#include <optional>
#include <string_view>

namespace pf::publish {

enum class ConnectionKind { Ftps, Sftp, Ftp };

inline constexpr ConnectionKind kDefaultConnectionKind = ConnectionKind::Ftps;

// "ftps", "sftp", "ftp": the words of the settings file and the command line.
std::string_view connectionKindName(ConnectionKind kind);

// The kind a word names (letter case ignored); empty for any other word.
std::optional<ConnectionKind> parseConnectionKind(std::string_view word);

// The server port when the host text names none: 22 for sftp, else 21.
int defaultPortOf(ConnectionKind kind);

// What the user is told whenever plain FTP is chosen, before anything is
// sent.
inline constexpr std::string_view kUnencryptedWarningText =
    "Mit FTP gehen Kennwort und Dateien unverschlüsselt durchs Netz: Jeder auf dem Weg kann sie "
    "mitlesen. Wählen Sie FTPS oder SFTP, wenn Ihr Anbieter es kann.";

// Whether the kind encrypts the password and the files.
inline bool isEncrypted(ConnectionKind kind)
{
    return kind != ConnectionKind::Ftp;
}

} // namespace pf::publish
