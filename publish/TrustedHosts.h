#pragma once
// TrustedHosts: the certificates and SSH host keys the user trusted, one
// fingerprint per server, in a small file of our own beside the connection
// settings ($XDG_CONFIG_HOME/pictureforge/trusted-hosts, readable by its
// owner only):
//
//   # comment
//   ftps ftp.example.org:21 SHA256:ewhlbL9IDIYvxbsCfD8x0wpGjLV/PCvBMOLPL6FXQMk
//   sftp [2001:db8::1]:22 SHA256:i0uIcG4eLqRKFftosPfewp15Htk7e610/VeIHXhL4lw
//
// A certificate that verifies against the system's store never needs an
// entry; one that does not (self-signed, issued for another name: common on
// shared hosts) is accepted only with the fingerprint stored here. For sftp
// ~/.ssh/known_hosts is consulted first (libssh2 reads it), this list
// second. An entry is written only on the user's word (the window's "Ja",
// the command line's --ftp-trust); a server that shows another key than the
// stored one is refused until the user trusts the new one in the same way.

#include "common/Result.h"
#include "publish/ConnectionKind.h"
#include "publish/SettingsLocation.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pf::publish {

// The trust file that belongs to the connection settings of location: in the
// same folder, named "trusted-hosts"; "" (none) when location names no folder.
std::string trustedHostsFile(const SettingsLocation& location);

class TrustedHosts {
public:
    // The list held at path; a missing, unreadable, oversized or foreign file
    // gives an empty list (nothing trusted). Lines that cannot be read are
    // skipped; the first entry of a server counts.
    static TrustedHosts load(const std::string& path);

    // The fingerprint stored for the server; empty when none is.
    std::optional<std::string> fingerprintOf(ConnectionKind kind, std::string_view host,
                                             int port) const;
    // Stores fingerprint for the server, in place of any earlier one.
    void trust(ConnectionKind kind, std::string_view host, int port,
               const std::string& fingerprint);

    // Writes the list to its path, atomically and with mode 0600, after
    // making its missing folders with mode 0700.
    Status save() const;

    const std::string& path() const { return m_path; }

private:
    static std::string key(ConnectionKind kind, std::string_view host, int port);

    std::string m_path;
    std::map<std::string, std::string> m_entries; // "ftps host:port" -> fingerprint
};

} // namespace pf::publish
