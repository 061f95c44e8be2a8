#pragma once
// SettingsFile: reader and writer of small "key = value" text files such as
// "ftp.dat". One file is current at a time, either opened for reading (read
// whole into memory and searched key by key) or created for writing.
//
// The reader understands these lines (a blank is the space byte only; a tab is
// an ordinary character; lines end with LF, optionally preceded by CR):
//
//   [group]          a "[" in the very first column ends every lookup there
//     ; comment      first non-blank ";": ignored
//     key = value    leading blanks and the blanks around "=" are dropped;
//                    the value runs to the first CR or LF and keeps its
//                    trailing blanks; it may contain "=" and ";"
//   anything else    ignored
//
// Keys match by length and without regard to ASCII letter case; the first
// matching entry wins. The writer appends "key = value" CR LF lines.
//
// Encoding: a file whose bytes are valid UTF-8 is read as UTF-8, any other as
// Windows-1252 (files of the older program); values come back as UTF-8 and
// are written as UTF-8.
//
// Safety: a created file is only written when it is closed, in one atomic
// replacement (temporary file, flush, rename) readable by its owner only
// (mode 0600, the file holds a password), so a failed save never leaves a
// truncated or half-written file behind.

#include "common/Result.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace pf::publish {

// A settings file holds three short lines; anything larger is not one.
inline constexpr std::size_t kMaxSettingsFileBytes = std::size_t{1} << 20;

// Whether path can serve as a settings file: missing is fine (the defaults
// apply); otherwise it must be a regular file of at most
// kMaxSettingsFileBytes that can be read. The reason says what is wrong.
Status checkSettingsFile(const std::string& path);

class SettingsFile {
public:
    SettingsFile() = default;
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;
    // Closes the current file; a file created for writing is saved then.
    ~SettingsFile();

    // Closes the current file, then reads path whole and makes it current in
    // read mode. False, with no file current, when it cannot be read, is not
    // a regular file (a FIFO is never waited on) or is larger than
    // kMaxSettingsFileBytes.
    bool openSettingsFile(const std::string& path);

    // The value of key in the file opened for reading, or fallback when there
    // is no such entry, no file is open for reading, or the key is empty.
    std::string readSetting(std::string_view key, std::string_view fallback) const;

    // Closes the current file, then makes path current in write mode with no
    // lines yet. The file on disk is replaced only by closeSettingsFile.
    // False, with no file current, when path cannot be created (its folder is
    // missing or not writable, or path is a folder).
    bool createSettingsFile(const std::string& path);

    // Appends the line key + " = " + value + CR LF to the file created for
    // writing. Does nothing when no file is created for writing or the key is
    // empty.
    void writeSetting(std::string_view key, std::string_view value);

    // Ends the current file. A file created for writing is saved now, in one
    // atomic replacement with mode 0600; the result says whether that worked
    // (reading or no file: always success). Afterwards no file is current.
    Status closeSettingsFile();

private:
    enum class Mode { None, Read, Write };
    Mode m_mode = Mode::None;
    std::string m_path;
    std::string m_content; // read mode: the file as UTF-8; write mode: the lines so far
};

} // namespace pf::publish
