#pragma once
// AppendFile: an existing file that grows by whole lines, for a record that
// is written while work goes on. Each line is appended with one write, so a
// crash leaves at most the last line torn, at the end, where a reader can
// drop it.

#include <string>
#include <string_view>

namespace pf::files {

class AppendFile {
public:
    // Not open: appends are dropped.
    AppendFile() = default;
    // Opens the existing file at path for appending; a symbolic link
    // at the path itself is not followed. isOpen() tells whether it worked.
    explicit AppendFile(const std::string& path);
    AppendFile(AppendFile&& other) noexcept;
    AppendFile& operator=(AppendFile&& other) noexcept;
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;
    ~AppendFile();

    bool isOpen() const { return m_descriptor >= 0; }

    // Appends line whole. When the disk refuses, the file is closed and
    // nothing more is appended: a later line after a lost one would leave a
    // gap that a reader could not see. Returns false then, or when not open.
    bool append(std::string_view line);

private:
    void close();

    int m_descriptor = -1;
};

} // namespace pf::files
