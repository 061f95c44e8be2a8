#pragma once
// Where the connection settings file lives. An installed program cannot
// write beside itself, and started from the desktop's menu its current
// folder is the home folder or "/": so the file has a place of its own in
// the user's configuration folder, and a "ftp.dat" in the current folder,
// where older setups keep it, is still read while that place holds none.
//
//   $XDG_CONFIG_HOME/pictureforge/ftp.dat   when XDG_CONFIG_HOME is absolute
//   $HOME/.config/pictureforge/ftp.dat      otherwise, when HOME is absolute
//   ftp.dat (current folder)                read while the above is missing;
//                                           the only place without either

#include "common/Result.h"

#include <string>

namespace pf::publish {

struct SettingsLocation {
    std::string file;         // read, and written by "Speichern"
    std::string fallbackFile; // read only while nothing exists at file; empty: none
};

// The location for the given values of XDG_CONFIG_HOME and HOME (either may
// be null). Relative values are ignored, as the XDG base directories
// are meant to be absolute.
SettingsLocation settingsLocationFor(const char* xdgConfigHome, const char* home);

// settingsLocationFor this process's environment.
SettingsLocation userSettingsLocation();

// The file a load reads: location.file when anything exists at that name
// (an unreadable file then gives the defaults rather than an older file's
// values), else the fallback.
std::string settingsFileToRead(const SettingsLocation& location);

// Makes the missing folders on the way to file, each readable by its owner
// only (mode 0700); folders that exist are left as they are.
Status makeSettingsFolders(const std::string& file);

} // namespace pf::publish
