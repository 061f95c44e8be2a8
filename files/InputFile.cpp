#include "files/InputFile.h"

#include "common/Reasons.h"
#include "files/DiskSteps.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace pf::files {

InputFile::InputFile(const std::string& path, FollowLinks links)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused
    // below like every file that is not a regular one. The flag means
    // nothing to a regular file.
    const int flags =
        O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links == FollowLinks::No ? O_NOFOLLOW : 0);
    const int descriptor = ::open(path.c_str(), flags);
    if (descriptor < 0) {
        const int error = errno;
        if (error == ELOOP && links == FollowLinks::No) {
            m_failure = {NotOpened::SymbolicLink};
            return;
        }
        // A socket cannot be opened at all; say what it is.
        if (const std::optional<FileStatus> status = fileStatus(path);
            status && status->kind == FileKind::Other) {
            m_failure = {NotOpened::NotRegular};
            return;
        }
        m_failure = {NotOpened::Refused, error};
        return;
    }
    struct stat info {};
    if (::fstat(descriptor, &info) != 0)
        m_failure = {NotOpened::NoStatus, errno};
    else if (S_ISDIR(info.st_mode))
        m_failure = {NotOpened::Folder};
    else if (!S_ISREG(info.st_mode))
        m_failure = {NotOpened::NotRegular};
    else {
        noteDiskStep(DiskStep::Open, path);
        m_descriptor = descriptor;
        m_size = static_cast<std::uint64_t>(std::max<off_t>(info.st_size, 0));
        return;
    }
    ::close(descriptor);
}

InputFile::InputFile(InputFile&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)), m_failure(other.m_failure),
      m_size(other.m_size)
{
}

InputFile& InputFile::operator=(InputFile&& other) noexcept
{
    if (this != &other) {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_failure = other.m_failure;
        m_size = other.m_size;
    }
    return *this;
}

InputFile::~InputFile()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

ReadCount InputFile::read(std::span<std::uint8_t> buffer)
{
    ReadCount count;
    while (isOpen() && count.bytes < buffer.size()) {
        const ssize_t n =
            ::read(m_descriptor, buffer.data() + count.bytes, buffer.size() - count.bytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            count.error = errno;
            break;
        }
        if (n == 0)
            break; // the end of the file, which may have shrunk meanwhile
        count.bytes += static_cast<std::size_t>(n);
    }
    return count;
}

int InputFile::readUpTo(std::vector<std::uint8_t>& bytes, std::size_t length)
{
    const std::size_t have = bytes.size();
    if (have >= length)
        return 0;
    // Read straight into the result; what the file did not give is cut off.
    bytes.resize(length);
    const ReadCount got = read({bytes.data() + have, length - have});
    bytes.resize(have + got.bytes);
    return got.error;
}

Error failureReason(const std::string& path, const OpenFailure& failure)
{
    switch (failure.what) {
    case NotOpened::Refused:
        return fail(Reason::CannotOpen, path, systemErrorText(failure.error));
    case NotOpened::NoStatus:
        return fail(Reason::CannotRead, path, systemErrorText(failure.error));
    case NotOpened::SymbolicLink:
        return fail(Reason::IsSymbolicLink, path);
    case NotOpened::Folder:
    case NotOpened::NotRegular:
        break;
    }
    return fail(Reason::NotARegularFile, path);
}

Result<std::vector<std::uint8_t>> readWholeFile(const std::string& path, const ReadLimits& limits)
{
    InputFile file(path, limits.followLinks ? FollowLinks::Yes : FollowLinks::No);
    if (!file.isOpen()) {
        // Whoever reads a file whole wants its content, which a folder has
        // not: it is refused as no readable file.
        if (file.failure().what == NotOpened::Folder)
            return fail(Reason::NotAReadableFile, path);
        return failureReason(path, file.failure());
    }
    if (file.size() > limits.maxBytes)
        return fail(Reason::FileTooLarge, path, limits.maxBytes);
    // One byte more than the size tells whether the file grew while it was
    // read; then it is taken whole all the same.
    std::vector<std::uint8_t> bytes;
    std::size_t wanted = static_cast<std::size_t>(file.size()) + 1;
    for (;;) {
        if (const int error = file.readUpTo(bytes, wanted); error != 0)
            return fail(Reason::CannotRead, path, systemErrorText(error));
        if (bytes.size() > limits.maxBytes)
            return fail(Reason::FileTooLarge, path, limits.maxBytes);
        if (bytes.size() < wanted)
            return bytes;
        wanted *= 2;
    }
}

} // namespace pf::files
