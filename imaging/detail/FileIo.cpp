#include "imaging/detail/FileIo.h"

#include "common/Reasons.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace pf::imaging::detail {

namespace {

std::string describe(Reason reason, const std::string& path, int error)
{
    return reasonText(reason, {path, systemErrorText(error)});
}

struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

Result<std::vector<std::uint8_t>> readFile(const std::string& path, std::size_t maxBytes)
{
    if (path.empty())
        return fail(Reason::NoFileName);
    Descriptor file;
    // O_NONBLOCK: a FIFO named like a picture must not wait for a writer; it
    // is refused below (the flag means nothing to a regular file).
    file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file.fd < 0) {
        const int error = errno;
        // A socket cannot be opened at all; say what it is.
        if (struct stat info{};
            ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
            return fail(Reason::NotARegularFile, path);
        return fail(describe(Reason::CannotOpen, path, error));
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0)
        return fail(describe(Reason::CannotRead, path, errno));
    if (!S_ISREG(info.st_mode))
        return fail(Reason::NotARegularFile, path);
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(std::min<std::size_t>(static_cast<std::size_t>(info.st_size), maxBytes));
    } catch (const std::bad_alloc&) {
        return fail(Reason::NoMemoryToRead, path);
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(file.fd, bytes.data() + done, bytes.size() - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return fail(describe(Reason::CannotRead, path, errno));
        }
        if (got == 0)
            break; // the file shrank while we read it
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

Status writeFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    if (path.empty())
        return fail(Reason::NoFileName);
    Descriptor file;
    file.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file.fd < 0)
        return fail(describe(Reason::CannotCreate, path, errno));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(file.fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            return fail(describe(Reason::CannotWrite, path, errno));
        }
        done += static_cast<std::size_t>(wrote);
    }
    const int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0)
        return fail(describe(Reason::CannotWrite, path, errno));
    return {};
}

} // namespace pf::imaging::detail
