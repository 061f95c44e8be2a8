#pragma once
// Where the connection settings file lives: in the user's own
// configuration folder, and nowhere else. A "ftp.dat" in the current folder
// is never read: it may have come with someone else's pictures or an
// unpacked archive, and it would choose the server, the login and even plain
// FTP, so that the user's password went to a stranger unencrypted.
//
//   $XDG_CONFIG_HOME/pictureforge/ftp.dat   when XDG_CONFIG_HOME is absolute
//   $HOME/.config/pictureforge/ftp.dat      otherwise, when HOME is absolute
//   none                                    without either: the defaults
//                                           apply and nothing can be saved

#include "common/Result.h"

#include <string>

namespace pf::publish {

struct SettingsLocation {
    std::string file; // read, and written by "Speichern"; empty: there is no place
};

// The location for the given values of XDG_CONFIG_HOME and HOME (either may
// be null). Relative values are ignored, as the XDG base directories
// are meant to be absolute.
SettingsLocation settingsLocationFor(const char* xdgConfigHome, const char* home);

// settingsLocationFor this process's environment.
SettingsLocation userSettingsLocation();

// Makes the missing folders on the way to file, each readable by its owner
// only (mode 0700); folders that exist are left as they are.
Status makeSettingsFolders(const std::string& file);

} // namespace pf::publish
