#pragma once
// ConnectionSettings: the FTP host, user name and password that the program
// remembers between runs in "ftp.dat" in the current folder.
//
//   field     key in the file   default when the key is missing
//   host      "ftphost"         "Hostname"
//   user      "ftpuser"         "Benutzername"
//   password  "ftppass"         "Kennwort"
//
// The password is kept in the clear in the file (the upload needs it back);
// the file is therefore readable by its owner only. Nothing here prints or
// logs a password, and ConnectionSettings deliberately has no stream output.

#include "common/Result.h"

#include <string>

namespace pf::publish {

struct ConnectionSettings {
    std::string host;
    std::string user;
    std::string password;
};

inline constexpr const char* kConnectionSettingsFile = "ftp.dat";

// Reads the three settings from path ("ftp.dat" in the current folder by
// default). A missing, unreadable or empty file gives the three defaults; a
// missing key gives its own default; an entry with nothing after "=" gives
// the empty text.
ConnectionSettings loadConnectionSettings(const std::string& path = kConnectionSettingsFile);

// Replaces path with exactly three lines, "ftphost = " host, "ftpuser = "
// user, "ftppass = " password, each ended by CR LF, atomically and with mode
// 0600. On failure the previous file stays as it was and the reason says why
// (it never contains the password).
Status saveConnectionSettings(const ConnectionSettings& settings,
                              const std::string& path = kConnectionSettingsFile);

} // namespace pf::publish
