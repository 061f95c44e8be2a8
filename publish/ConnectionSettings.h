#pragma once
// ConnectionSettings: how the program publishes, remembered between runs in
// "ftp.dat" (publish/SettingsLocation.h says where that file lives).
//
//   field         key in the file   default when the key is missing
//   host          "ftphost"         "Hostname"
//   user          "ftpuser"         "Benutzername"
//   password      "ftppass"         "Kennwort" (the field's hint: never sent)
//   kind          "ftpprotocol"     ftps (also for any word but ftps, sftp, ftp)
//   remoteFolder  "ftpfolder"       "" (the login folder)
//   activeMode    "ftpactive"       nein
//   keyFile       "ftpkey"          "" (sftp logs in with the password)
//   savePassword  "ftpsavepass"     ja
//
// The first three are the whole file of older versions: such a file has no
// protocol, so it means ftps, and a server without TLS is then used
// unencrypted only after the user said so (the window asks each time).
//
// The password is kept in the clear in the file (the upload needs it back);
// the file is therefore readable by its owner only. With savePassword off the
// file holds no password at all ("ftppass" is empty) and the program asks
// for it when it publishes. Nothing here prints or logs a password, and
// ConnectionSettings deliberately has no stream output.

#include "common/Result.h"
#include "publish/ConnectionKind.h"
#include "publish/SettingsLocation.h"

#include <string>

namespace pf::publish {

struct ConnectionSettings {
    std::string host;
    std::string user;
    std::string password;
    ConnectionKind kind = kDefaultConnectionKind;
    // The remote folder that receives "html" and "bilder"; "" for the login
    // folder. Nested folders ("web/galerie/2026") are made level by level.
    std::string remoteFolder{};
    // ftp, ftps: the server connects back for each transfer (active mode)
    // instead of the passive default.
    bool activeMode = false;
    // sftp: the private key file to log in with; "" for the password.
    std::string keyFile{};
    // Whether "Speichern" keeps the password in the file.
    bool savePassword = true;
    // Whether password is one the file holds ("ftppass" with a value, and
    // the password saved), rather than the default word: only such a
    // password may be sent without asking the user for one.
    bool passwordFromFile = false;
};

// Reads the settings from path. A missing, unreadable or empty file (and an
// empty path) gives the defaults; a missing key gives its own default; an
// entry with nothing after "=" gives the empty text. A file that says the
// password is not saved gives an empty password whatever "ftppass" holds.
ConnectionSettings loadConnectionSettings(const std::string& path);

// Reads the settings from location.file, as loadConnectionSettings(path).
ConnectionSettings loadConnectionSettings(const SettingsLocation& location);

// Replaces path with the lines "ftphost = " host, "ftpuser = " user,
// "ftppass = " password (empty when savePassword is off), then
// "ftpprotocol", "ftpfolder", "ftpactive", "ftpkey" and "ftpsavepass" with
// theirs, each ended by CR LF, atomically and with mode 0600. The older
// program reads the first three and skips the rest. On failure the previous
// file stays as it was and the reason says why (it never contains the
// password).
Status saveConnectionSettings(const ConnectionSettings& settings, const std::string& path);

// Writes the settings to location.file, as saveConnectionSettings(path),
// after making its missing folders with mode 0700; fails when location has
// no file (no configuration folder is known).
Status saveConnectionSettings(const ConnectionSettings& settings, const SettingsLocation& location);

} // namespace pf::publish
