#include "files/AtomicFile.h"

#include "common/Reasons.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pf::files {

namespace {

// The reason with the path and the German words for the current errno.
std::string describe(Reason reason, const std::string& path)
{
    return reasonText(reason, {path, systemErrorText(errno)});
}

} // namespace

Status writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                           mode_t mode, bool forceMode)
{
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            return fail(Reason::PathIsFolder, path);
        if (!forceMode)
            mode = existing.st_mode & 07777;
    }
    std::string temporary = path + ".XXXXXX";
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
        return fail(describe(Reason::CannotCreateTemporaryBeside, path));
    const auto abandon = [&](const std::string& reason) -> Status {
        ::close(descriptor);
        ::unlink(temporary.c_str());
        return fail(reason);
    };
    if (::fchmod(descriptor, mode) != 0)
        return abandon(describe(Reason::CannotSetPermissions, temporary));
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return abandon(describe(Reason::CannotWrite, temporary));
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(descriptor) != 0)
        return abandon(describe(Reason::CannotFlush, temporary));
    if (::close(descriptor) != 0) {
        ::unlink(temporary.c_str());
        return fail(describe(Reason::CannotClose, temporary));
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string reason = describe(Reason::CannotReplace, path);
        ::unlink(temporary.c_str());
        return fail(reason);
    }
    return {};
}

Result<std::vector<std::uint8_t>> readWholeFile(const std::string& path, const ReadLimits& limits)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused
    // below like every file that is not a regular one.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (limits.followLinks ? 0 : O_NOFOLLOW);
    const int descriptor = ::open(path.c_str(), flags);
    if (descriptor < 0) {
        const int error = errno;
        if (error == ELOOP && !limits.followLinks)
            return fail(Reason::IsSymbolicLink, path);
        // A socket cannot be opened at all; say what it is.
        if (struct stat info{};
            ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
            return fail(Reason::NotARegularFile, path);
        errno = error;
        return fail(describe(Reason::CannotOpen, path));
    }
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return fail(S_ISDIR(info.st_mode) ? Reason::NotAReadableFile : Reason::NotARegularFile,
                    path);
    }
    if (static_cast<std::uintmax_t>(info.st_size) > limits.maxBytes) {
        ::close(descriptor);
        return fail(Reason::FileTooLarge, path, limits.maxBytes);
    }
    // O_NONBLOCK has no effect on reading a regular file.
    // Read straight into the result; a file that grows while being read is
    // taken whole all the same.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(descriptor, bytes.data() + filled, bytes.size() - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const std::string reason = describe(Reason::CannotRead, path);
            ::close(descriptor);
            return fail(reason);
        }
        if (n == 0)
            break;
        filled += static_cast<std::size_t>(n);
        if (filled > limits.maxBytes) {
            ::close(descriptor);
            return fail(Reason::FileTooLarge, path, limits.maxBytes);
        }
    }
    bytes.resize(filled);
    ::close(descriptor);
    return bytes;
}

} // namespace pf::files
