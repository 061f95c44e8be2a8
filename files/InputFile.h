#pragma once
// InputFile: the one way the program opens a file to read it. Only regular
// files are read: a FIFO, device, socket or folder is refused, and refusing
// never blocks (a FIFO named like a picture does not wait for a writer). The
// caller reads at its own pace: the whole file, its start, or piece by piece.
//
// Each caller words a refusal in its own terms (a build's source picture, a
// settings file, a picture for a coder), so the file says what went wrong as
// an OpenFailure and leaves the reason text to the caller.

#include "common/Result.h"
#include "files/FileStatus.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pf::files {

// Why an InputFile is not open.
enum class NotOpened {
    Refused,      // the system would not open it (missing, no permission): see error
    SymbolicLink, // a symbolic link at the path itself, with FollowLinks::No
    Folder,
    NotRegular, // a FIFO, device or socket
    NoStatus,   // opened, but the system would not tell what it is: see error
};

struct OpenFailure {
    NotOpened what = NotOpened::Refused;
    int error = 0; // the errno for Refused and NoStatus, else 0
};

// The failure in the files' own words, naming path: the system's words where
// it refused, else what is there instead of a regular file. A caller that
// speaks of its files in other terms words it itself.
Error failureReason(const std::string& path, const OpenFailure& failure);

// What one read gave: the bytes it put into the buffer and, when the system
// refused to read on, its errno (the bytes before it still count).
struct ReadCount {
    std::size_t bytes = 0;
    int error = 0;
};

class InputFile {
public:
    // Opens path for reading; isOpen() tells whether it worked. With
    // FollowLinks::No a symbolic link at the path itself is refused.
    explicit InputFile(const std::string& path, FollowLinks links = FollowLinks::Yes);
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    bool isOpen() const { return m_descriptor >= 0; }
    // Why the file is not open; meaningful only when isOpen() is false.
    const OpenFailure& failure() const { return m_failure; }
    // The size in bytes when it was opened (a file may still grow or shrink).
    std::uint64_t size() const { return m_size; }

    // Reads on from where the last read stopped until buffer is full; fewer
    // bytes only at the end of the file or when the system refuses.
    ReadCount read(std::span<std::uint8_t> buffer);

    // Appends to bytes until it holds length bytes or the file ends. Returns
    // 0, or the errno of a refused read (what was read before stays). Throws
    // std::bad_alloc when bytes cannot grow.
    int readUpTo(std::vector<std::uint8_t>& bytes, std::size_t length);

private:
    int m_descriptor = -1;
    OpenFailure m_failure;
    std::uint64_t m_size = 0;
};

// How readWholeFile treats what it finds at the path.
struct ReadLimits {
    // Larger files are refused rather than read.
    std::size_t maxBytes = SIZE_MAX;
    // false: a symbolic link at the path itself is refused, not followed.
    bool followLinks = true;
};

// Reads a whole regular file (one that grows while it is read is taken
// whole). Fails with a reason naming the path when the file cannot be opened
// or read, is not a regular file, or breaks the limits.
Result<std::vector<std::uint8_t>> readWholeFile(const std::string& path,
                                                const ReadLimits& limits = {});

} // namespace pf::files
