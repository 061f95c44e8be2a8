#pragma once
// ConnectionSettings: the FTP host, user name and password that the program
// remembers between runs in "ftp.dat" (publish/SettingsLocation.h says
// where that file lives).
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
#include "publish/SettingsLocation.h"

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

// Reads the settings from the file of location that exists (its own place
// first, else the fallback), as loadConnectionSettings(path).
ConnectionSettings loadConnectionSettings(const SettingsLocation& location);

// Replaces path with exactly three lines, "ftphost = " host, "ftpuser = "
// user, "ftppass = " password, each ended by CR LF, atomically and with mode
// 0600. On failure the previous file stays as it was and the reason says why
// (it never contains the password).
Status saveConnectionSettings(const ConnectionSettings& settings,
                              const std::string& path = kConnectionSettingsFile);

// Writes the settings to location.file, as saveConnectionSettings(path),
// after making its missing folders with mode 0700. The fallback file is
// never written: once saved, the own place is the one read.
Status saveConnectionSettings(const ConnectionSettings& settings, const SettingsLocation& location);

} // namespace pf::publish
